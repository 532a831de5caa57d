// The X.Org server a desktop runs, with its dummy video driver in place of a
// graphics card: Xorg's own code paths (its modules, GLX through Mesa) with no
// screen, console or input device, and no window manager. It needs no root:
// it shares the console rather than taking one, and runs without one.
#pragma once

#include "display_server.h"

namespace harness {

class Xorg : public XServerProcess {
public:
    Xorg();
    ~Xorg() override;

    std::string xServer() const override { return "Xorg"; }
    // X.Org's, with the dummy driver's outputs, DUMMY0 and on.
    bool shows(const XServerLook& look) const override;

private:
    std::string dir_;  // its configuration and log
};

}  // namespace harness
