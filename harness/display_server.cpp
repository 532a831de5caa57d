/*
 * Starts an X server as a child process, learns its display number through a pipe, and ends it
 * with the object that owns it. The constructor keeps the pid from startXServer for the destructor
 * and kill. Separately, lookOf reads a server's vendor and RandR output names, which describe
 * prints and allNamed tests.
 */
#include "display_server.h"

#include "deadline.h"
#include "processes.h"

#include <X11/extensions/Xrandr.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace harness {

pid_t startXServer(std::vector<std::string> command, std::string& display)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    const std::string server = command.at(0);
    command.insert(command.begin() + 1, {"-displayfd", std::to_string(fds[1])});
    Spawn how;
    how.argv = command;
    how.inheritFd = fds[1];
    pid_t pid = spawn(how);
    // With the harness's own write end closed, a server that dies early gives end of file instead
    // of using up the 10 s.
    close(fds[1]);
    std::string number;
    const Deadline deadline(milliseconds(10000));
    char c = 0;
    while (waitReadable(fds[0], deadline) && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    // Only a newline proves the number whole: "99" and a newline give ":99", while "9" and then
    // end of file throws.
    if (number.empty() || c != '\n') {
        killAndWait(pid);
        throw std::runtime_error(server + " did not report a display within 10 s");
    }
    display = ":" + number;
    return pid;
}

XServerProcess::XServerProcess(std::vector<std::string> command)
{
    // If this throws, the destructor does not run; startXServer has by then killed a server that
    // reported no display.
    pid_ = startXServer(std::move(command), display_);
}

XServerProcess::~XServerProcess()
{
    endAndWait(pid_);
}

void XServerProcess::kill()
{
    killAndWait(pid_);
}

XServerLook lookOf(Display* dpy)
{
    XServerLook look;
    look.vendor = ServerVendor(dpy);
    if (XRRScreenResources* r = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy))) {
        for (int i = 0; i < r->noutput; ++i) {
            XRROutputInfo* o = XRRGetOutputInfo(dpy, r, r->outputs[i]);
            look.outputs.emplace_back(o->name, static_cast<size_t>(o->nameLen));
            XRRFreeOutputInfo(o);
        }
        XRRFreeScreenResources(r);
    }
    return look;
}

std::string describe(const XServerLook& look)
{
    std::string said = "an X server of " + look.vendor + " with the outputs";
    for (const std::string& o : look.outputs) {
        said += " " + o;
    }
    return said;
}

bool allNamed(const XServerLook& look, const std::string& prefix)
{
    // all_of is true of an empty list, so a server without outputs is refused first.
    return !look.outputs.empty() && std::all_of(look.outputs.begin(), look.outputs.end(),
                                                [&](const std::string& o) { return o.rfind(prefix, 0) == 0; });
}

}  // namespace harness
