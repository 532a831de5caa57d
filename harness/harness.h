// Drives a real X11 program the way a desktop does: a private Xvfb, the program
// started in it, its window found by title, its pixels read back, real input
// sent through XTest, and closing it like a window manager. Every wait has a
// deadline; nothing sleeps a fixed time and hopes.
//
// The rule of the waits: a wait for what the caller cannot go on without (a
// server ready, a window to find, a window-manager action applied) throws
// std::runtime_error, naming what did not come, when its timeout passes. A
// wait for what the program under test may or may not do (draw, stay quiet,
// end) returns what it saw (false, nothing, the last frame) and leaves the
// verdict to the caller. Every wait that returns a value is [[nodiscard]].
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace harness {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long any single wait may take before the harness gives up.
constexpr milliseconds defaultTimeout{5000};

// A frame as 0xRRGGBB pixels, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
    bool operator!=(const Image& o) const { return !(*this == o); }
};

void writePng(const Image& image, const std::string& path);

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// A program as a child that runs in a directory and an environment of its
// own needs it named: an absolute path, found on this process's PATH when
// the program is given by name alone. Throws when there is none.
std::string programPath(const std::string& program);

// Where failing tests leave their frames: <build>/test-output, made on first use.
std::string outputPath(const std::string& fileName);

// Compares two frames. On a difference, returns a message naming the first
// differing pixels (where, expected, seen) and the PNGs it wrote for both
// frames; on a match, returns nothing.
std::optional<std::string> compareFrames(const Image& expected, const Image& actual, const std::string& name);

// A private X server on a display number it picks itself (-displayfd), so any
// number of servers can run side by side. Killed when this goes out of scope.
class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "1600x1200x24");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }
    void kill();

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A Wayland desktop: weston with its headless backend and its own window
// manager, serving X programs through Xwayland on an X display it picks (and
// names in its log), in a private XDG_RUNTIME_DIR on a socket of its own.
// Weston and what it started are killed when this goes out of scope.
class Weston {
public:
    Weston();
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    const std::string& display() const { return display_; }  // Xwayland's

private:
    pid_t pid_ = -1;
    std::string dir_;
    std::string display_;
};

// A child process with a clean environment (only what it is given, HOME and
// any sanitizer options), its own empty working directory (also its HOME) and
// its output captured in files outside that directory. The program is a path,
// or a name found on this process's PATH.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Waits for the process to end; returns its wait status, or nothing on timeout.
    [[nodiscard]] std::optional<int> waitExit(milliseconds timeout = defaultTimeout);
    bool running();
    // User plus system CPU time so far, in clock ticks.
    long cpuTicks() const;
    long residentKiB() const;
    long peakResidentKiB() const;
    std::string output() const;  // stdout followed by stderr
    std::string stdoutText() const;
    std::string stderrText() const;
    // "still running" or how it ended, with what it printed, for messages.
    std::string describe();
    // Names of the entries the process left in its working directory.
    std::vector<std::string> filesCreated() const;

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
    std::string dir_;
};

// Describes a wait status for messages: "exit 0", "signal 11", ...
std::string describeStatus(int status);
// Whether a wait status is a normal exit with status 0.
bool exitedWith0(int status);

// An X error the server sent back for one of a Desktop's requests.
struct XError {
    std::string error;    // "BadWindow (invalid Window parameter)"
    std::string request;  // "X_MapWindow", "XDamageCreate", or the extension and minor code
    int requestCode = 0;
    int minorCode = 0;
    unsigned long resource = 0;  // the resource the request named
    unsigned long serial = 0;    // the request's sequence number
};

// "BadWindow (invalid Window parameter) for request X_MapWindow (major 8, minor 0)
// on resource 0x200001".
std::string describe(const XError& e);

// An Xlib connection to the test's server, acting as the desktop around the
// program: window manager, input devices and screen reader in one.
class Desktop {
public:
    explicit Desktop(const std::string& display);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Display* display() const { return dpy_; }

    // The X errors the desktop's requests caused since last asked, oldest
    // first, then forgotten. An Xlib error handler may not throw and the
    // harness also serves programs without GoogleTest, so errors are recorded
    // and the caller decides; sync() first to have those of requests still
    // in flight. The BadWindow errors of probing windows that may vanish
    // during the window search are expected and not recorded.
    [[nodiscard]] std::vector<XError> takeXErrors();

    // Top-level windows with this title, framed by a window manager or not,
    // waiting until at least one is mapped. Events other than its own
    // wake-ups stay queued for the waits that want them.
    [[nodiscard]] std::vector<Window> waitForWindows(const std::string& wanted, milliseconds timeout = defaultTimeout);
    [[nodiscard]] Window waitForWindow(const std::string& wanted, milliseconds timeout = defaultTimeout);
    std::string title(Window w) const;
    XWindowAttributes attributes(Window w) const;

    // Starts counting the window's drawing (Damage), so that frames can be awaited.
    void watch(Window w);
    // Forgets the drawing seen so far; the next waitForFrame waits for new drawing.
    void forgetFrames();
    // Waits until the watched window has been drawn to since frames were last
    // forgotten; false when the deadline passes first.
    [[nodiscard]] bool waitForFrame(milliseconds timeout = defaultTimeout);
    // Reads the window's visible contents; the window must be wholly on screen.
    Image capture(Window w) const;
    // A frame seen just after a redraw was asked for may not be the one drawn
    // for it: the toolkit may still present a frame laid out for the old size
    // after a resize, or a late frame of an earlier request may land while
    // the window is covered. Waits, frame by frame, until the window shows a
    // frame for which done is true, and returns the last frame seen, which the
    // caller checks. With a quiet gap, it also returns once the window has
    // gone that long without drawing after a frame that is not done: the
    // window has settled on a wrong frame, and waiting longer shows no other.
    [[nodiscard]] Image waitForFrameThat(Window w, const std::function<bool(const Image&)>& done,
                                         milliseconds timeout = defaultTimeout,
                                         std::optional<milliseconds> quietGap = std::nullopt);
    // Waits until the watched window goes a whole gap without a frame, as the
    // toolkit may answer one request with more than one; false when it is
    // still drawing at the deadline.
    [[nodiscard]] bool waitForNoFrame(milliseconds gap, milliseconds timeout = defaultTimeout);

    // Window-manager actions. Each waits until the server has applied it.
    void move(Window w, int x, int y);
    void resize(Window w, int width, int height);
    // Both make the toolkit ask for a redraw.
    void unmapAndMap(Window w);
    void coverAndUncover(Window w);
    void close(Window w);  // WM_DELETE_WINDOW, as a window manager sends it

    // Input, through XTest, as if from real devices.
    void pointerTo(int x, int y);
    void click(unsigned button, int x, int y);
    void key(const char* keysymName);

    void sync() const;

private:
    void waitForEvent(Window w, int type, milliseconds timeout);
    std::vector<Window> children(Window w) const;
    std::vector<Window> mappedWindowsTitled(const std::string& wanted);
    static int recordXError(Display* dpy, XErrorEvent* e);

    Display* dpy_ = nullptr;
    Window watched_ = 0;
    Damage damage_ = 0;
    int damageEvent_ = 0;
    std::map<int, std::string> extensions_;  // by major opcode, to name their requests
    std::vector<XError> xErrors_;
    // While the window search runs: the serial of its first request.
    std::optional<unsigned long> searchingFrom_;
};

// Waits for a window of the program with this title; when none shows, the
// failure also says how the program fared (still running, or its exit and
// what it printed).
[[nodiscard]] Window waitForWindowOf(Desktop& desktop, Process& program, const std::string& title,
                                     milliseconds timeout = defaultTimeout);

// Helper for loops that poll: true while the deadline has not passed.
class Deadline {
public:
    explicit Deadline(milliseconds d) : end_(Clock::now() + d) {}
    bool expired() const { return Clock::now() >= end_; }
    int remainingMs() const;

private:
    Clock::time_point end_;
};

}  // namespace harness
