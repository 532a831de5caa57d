// A private Xvfb, X.Org's virtual framebuffer server, with no window manager.
#pragma once

#include "display_server.h"

namespace harness {

class Xvfb : public XServerProcess {
public:
    explicit Xvfb(const std::string& screen = "1600x1200x24");

    std::string xServer() const override { return "Xvfb"; }
    // X.Org's, without VNC, with the one output "screen".
    bool shows(const XServerLook& look) const override;
};

}  // namespace harness
