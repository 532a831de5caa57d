// A Wayland desktop: weston with its headless backend and its own window
// manager, serving X programs through Xwayland on an X display it picks (and
// names in its log), in a private XDG_RUNTIME_DIR on a socket of its own.
#pragma once

#include "display_server.h"

namespace harness {

class Weston : public DisplayServer {
public:
    Weston();
    ~Weston() override;

    const std::string& display() const override { return display_; }  // Xwayland's
    bool placesWindows() const override { return true; }
    void kill() override;  // weston and what it started
    std::string xServer() const override { return "Xwayland"; }
    // Outputs named XWAYLAND0 and on, without VNC.
    bool shows(const XServerLook& look) const override;
    // Xwayland starts with the first X connection, the font reference's.
    milliseconds firstWindowTimeout() const override { return milliseconds(20000); }

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string display_;
};

}  // namespace harness
