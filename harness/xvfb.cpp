#include "xvfb.h"

#include "project.h"

namespace harness {

Xvfb::Xvfb(const std::string& screen)
    : XServerProcess({HARNESS_XVFB, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
{
}

}  // namespace harness
