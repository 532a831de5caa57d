/*
 * Hands XServerProcess the Xvfb command line, the caller's screen as screen 0.
 */
#include "xvfb.h"

#include "harness_settings.h"

namespace harness {

Xvfb::Xvfb(const std::string& screen)
    : XServerProcess({HARNESS_XVFB, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
{
}

}  // namespace harness
