/*
 * Supplies the base class with a server command line and recognises the running server by outputs
 * and vendor.
 */
#include "xvfb.h"

#include "harness_settings.h"

namespace harness {

Xvfb::Xvfb(const std::string& screen)
    : XServerProcess({HARNESS_XVFB, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
{
}

bool Xvfb::shows(const XServerLook& look) const
{
    // The whole list is compared, so a second output beside "screen", or none, is no match.
    return look.outputs == std::vector<std::string>{"screen"} && look.vendor == "The X.Org Foundation";
}

}  // namespace harness
