// The X server a test runs the program on: a private Xvfb, a Wayland desktop
// serving X programs through Xwayland, a VNC desktop's X server or Xorg with
// its dummy driver. Each is a class of its own files and a row of
// display_servers.txt; each says which X server its clients meet, and proves
// it by what that server shows them.
#pragma once

#include "deadline.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

// What an X server shows its clients, by which one is told from another.
struct XServerLook {
    std::string vendor;
    std::vector<std::string> outputs;  // RandR's
};
XServerLook lookOf(Display* dpy);
// "an X server of VENDOR with the outputs ...", for a failure.
std::string describe(const XServerLook& look);
// Whether it has outputs, each named PREFIX and more.
bool allNamed(const XServerLook& look, const std::string& prefix);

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
    // The X server its clients meet ("Xvfb"; weston's is "Xwayland"), and
    // whether a look is that server's, by what only it shows.
    virtual std::string xServer() const = 0;
    virtual bool shows(const XServerLook& look) const = 0;
    // How long a program's first window may take to come on it.
    virtual milliseconds firstWindowTimeout() const { return defaultTimeout; }
};

// A display number this process holds while an X server of its own starts
// and runs on it: an flock on a file per number in /tmp, which no other
// thread or process gets meanwhile. A server started with -displayfd writes
// no lock file of its own, and two started on one number at once may both
// report it ready.
class DisplayClaim {
public:
    DisplayClaim() = default;
    ~DisplayClaim();
    DisplayClaim(DisplayClaim&& other) noexcept;
    DisplayClaim& operator=(DisplayClaim&& other) noexcept;
    DisplayClaim(const DisplayClaim&) = delete;
    DisplayClaim& operator=(const DisplayClaim&) = delete;
    // Display N, held, or an empty claim when another holds it.
    static DisplayClaim of(int n);
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// An X server that is one process of the harness's, on a display it picked,
// with no window manager (Xvfb, Xtigervnc, Xorg): ended when this goes.
class XServerProcess : public DisplayServer {
public:
    ~XServerProcess() override;

    const std::string& display() const override { return display_; }
    bool placesWindows() const override { return false; }
    void kill() override;

protected:
    // Starts the server's command with startXServer.
    explicit XServerProcess(std::vector<std::string> command);
    // For a server whose files must be in place first: start it later.
    XServerProcess() = default;
    void start(std::vector<std::string> command);
    // Ends the server as ~XServerProcess does, for one whose files go after it.
    void end();

private:
    pid_t pid_ = -1;
    std::string display_;
    DisplayClaim claim_;  // released once the server has ended
};

// The X display numbers the harness's servers take: FIRST-LAST from
// HARNESS_DISPLAYS, or 100 to 999, clear of a desktop's :0 and of the
// numbers a login manager or ssh hands out (from :10), so that two suites,
// or a suite and a desktop, never meet. Throws on a value it cannot read.
struct DisplayRange {
    int first;
    int last;
};
DisplayRange displayRange();

// Starts an X server on a free number of the range that writes its display
// number to a descriptor when it is ready (-displayfd, which Xvfb, Xtigervnc
// and Xorg take), trying the next number when another server takes one
// first; sets display to ":N" and claim to its claim, to hold while the
// server runs. Throws, naming the server, when it does not get ready within
// 10 s, or when the range has no free number.
pid_t startXServer(std::vector<std::string> command, std::string& display, DisplayClaim& claim);

}  // namespace harness
