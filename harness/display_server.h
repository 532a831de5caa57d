// The X server a test runs the program on: a private Xvfb, a Wayland desktop
// serving X programs through Xwayland, or a VNC desktop's X server. Each is a
// file of its own (xvfb.h, weston.h, xtigervnc.h); the fixture holds one, and
// a test chooses which by a row in its table.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

class DisplayServer {
public:
    DisplayServer() = default;
    virtual ~DisplayServer() = default;
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // The X display programs connect to, ":N".
    virtual const std::string& display() const = 0;
    // Whether a window manager places the windows; without one the toolkit
    // may leave a window partly off screen, where its pixels cannot be read.
    virtual bool placesWindows() const = 0;
    // Kills the server and what it started, as a crash would.
    virtual void kill() = 0;
};

// An X server that is one process of the harness's, on a display it picked,
// with no window manager (Xvfb, Xtigervnc): ended when this goes.
class XServerProcess : public DisplayServer {
public:
    ~XServerProcess() override;

    const std::string& display() const override { return display_; }
    bool placesWindows() const override { return false; }
    void kill() override;

protected:
    // Starts the server's command with startXServer.
    explicit XServerProcess(std::vector<std::string> command);

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Starts an X server that writes its display number to a descriptor when it
// is ready (-displayfd, which Xvfb and Xtigervnc take), so that any number can
// run side by side; sets display to ":N". Throws, naming the server, when no
// number comes within 10 s.
pid_t startXServer(std::vector<std::string> command, std::string& display);

}  // namespace harness
