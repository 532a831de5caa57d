#include "display_server.h"

#include "deadline.h"
#include "processes.h"

#include <X11/extensions/Xrandr.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

namespace harness {

DisplayRange displayRange()
{
    const char* const given = std::getenv("HARNESS_DISPLAYS");
    if (given == nullptr || *given == '\0') {
        return {100, 999};
    }
    // FIRST-LAST, each all digits.
    const std::string text = given;
    const size_t dash = text.find('-');
    const char* const end = text.data() + text.size();
    DisplayRange range{0, 0};
    const bool read = dash != std::string::npos && dash > 0 && dash + 1 < text.size() && text[dash + 1] != '-' &&
                      std::from_chars(text.data(), text.data() + dash, range.first).ptr == text.data() + dash &&
                      std::from_chars(text.data() + dash + 1, end, range.last).ptr == end;
    if (!read || range.first < 1 || range.last < range.first || range.last > 32767) {
        throw std::invalid_argument("HARNESS_DISPLAYS is \"" + std::string(given) +
                                    "\": give the X display numbers the harness may take as FIRST-LAST, "
                                    "from 1 to 32767 (such as 100-199)");
    }
    return range;
}

DisplayClaim DisplayClaim::of(int n)
{
    DisplayClaim claim;
    // Read-only, so that a file another user made serves as well.
    const std::string path = "/tmp/.harness-display-" + std::to_string(n) + ".lock";
    claim.fd_ = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (claim.fd_ < 0) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    if (flock(claim.fd_, LOCK_EX | LOCK_NB) != 0) {
        close(claim.fd_);
        claim.fd_ = -1;
    }
    return claim;
}

DisplayClaim::DisplayClaim(DisplayClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DisplayClaim& DisplayClaim::operator=(DisplayClaim&& other) noexcept
{
    std::swap(fd_, other.fd_);
    return *this;
}

DisplayClaim::~DisplayClaim()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

namespace {

// The display numbers that live X servers listen on, by their sockets in
// /proc/net/unix (a path, or an abstract one). A server killed outright
// leaves its socket file, which the next server on that number replaces, and
// one started with -displayfd writes no lock file: neither file tells.
std::set<int> taken()
{
    std::set<int> numbers;
    std::ifstream sockets("/proc/net/unix");
    const std::string path = "/tmp/.X11-unix/X";
    for (std::string line; std::getline(sockets, line);) {
        const auto at = line.find(path);
        int n = 0;
        if (at != std::string::npos &&
            std::from_chars(line.data() + at + path.size(), line.data() + line.size(), n).ec == std::errc()) {
            numbers.insert(n);
        }
    }
    return numbers;
}

// Starts the server on display N; the pid once it reports it is ready,
// or -1 when it ended first (another server took N meanwhile).
pid_t startOn(std::vector<std::string> command, int n)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    const std::string server = command.at(0);
    command.insert(command.begin() + 1, {":" + std::to_string(n), "-displayfd", std::to_string(fds[1])});
    Spawn how;
    how.argv = command;
    how.inheritFd = fds[1];
    pid_t pid = spawn(how);
    close(fds[1]);
    std::string number;
    const Deadline deadline(milliseconds(10000));
    char c = 0;
    bool ended = false;
    while (waitReadable(fds[0], deadline)) {
        if (read(fds[0], &c, 1) != 1) {
            ended = true;
            break;
        }
        if (c == '\n') {
            break;
        }
        number += c;
    }
    close(fds[0]);
    if (c == '\n' && number == std::to_string(n)) {
        return pid;
    }
    killAndWait(pid);
    if (ended) {
        return -1;
    }
    throw std::runtime_error(server + " did not report display :" + std::to_string(n) + " ready within 10 s");
}

}  // namespace

pid_t startXServer(std::vector<std::string> command, std::string& display, DisplayClaim& claim)
{
    const DisplayRange range = displayRange();
    const int count = range.last - range.first + 1;
    // Servers started side by side, by one process or by several, start at
    // random places in the range, so that few try one number.
    std::random_device random;
    const int offset = std::uniform_int_distribution<int>(0, count - 1)(random);
    const std::set<int> held = taken();
    int ended = 0;
    for (int i = 0; i < count; ++i) {
        const int n = range.first + (offset + i) % count;
        if (held.count(n) != 0) {
            continue;
        }
        DisplayClaim mine = DisplayClaim::of(n);
        if (!mine.held()) {
            continue;  // another server of the harness's is starting or running on it
        }
        const pid_t pid = startOn(command, n);
        if (pid > 0) {
            display = ":" + std::to_string(n);
            claim = std::move(mine);
            return pid;
        }
        // Ended on a number another server took meanwhile, it tries the next;
        // one that ends at once on numbers no other holds cannot start at all.
        if (taken().count(n) == 0 && ++ended == 5) {
            throw std::runtime_error(command.at(0) +
                                     " ended at once on 5 free display numbers, the last :" + std::to_string(n));
        }
    }
    throw std::runtime_error("no free X display number in " + std::to_string(range.first) + "-" +
                             std::to_string(range.last) + " (HARNESS_DISPLAYS) for " + command.at(0));
}

XServerProcess::XServerProcess(std::vector<std::string> command)
{
    start(std::move(command));
}

void XServerProcess::start(std::vector<std::string> command)
{
    pid_ = startXServer(std::move(command), display_, claim_);
}

XServerProcess::~XServerProcess()
{
    end();
}

void XServerProcess::end()
{
    endAndWait(pid_);
    claim_ = DisplayClaim();
}

void XServerProcess::kill()
{
    killAndWait(pid_);
    claim_ = DisplayClaim();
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
    return !look.outputs.empty() && std::all_of(look.outputs.begin(), look.outputs.end(),
                                                [&](const std::string& o) { return o.rfind(prefix, 0) == 0; });
}

}  // namespace harness
