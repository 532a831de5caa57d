// The X server of a VNC remote desktop, Xtigervnc (TigerVNC), as players reach
// a machine from afar: its own framebuffer, GLX through Mesa, no window
// manager, and no VNC port open (the tests read the X server, not the VNC
// protocol).
#pragma once

#include "display_server.h"

namespace harness {

class Xtigervnc : public XServerProcess {
public:
    Xtigervnc();

    std::string xServer() const override { return "Xtigervnc"; }
    // VNC-EXTENSION, and outputs named VNC-0 and on.
    bool shows(const XServerLook& look) const override;
};

}  // namespace harness
