// The desktop around a window: an Xlib connection to the test's X server
// that acts as window manager, input devices and screen reader in one. It
// finds a window by title, learns when it is drawn (Damage), reads its pixels,
// sends real input (XTest), moves, resizes, covers and closes it as a window
// manager does, and records the X errors its own requests cause.
//
// The rule of the waits: a wait for what the caller cannot go on without (a
// window to find, a window-manager action applied) throws std::runtime_error,
// naming what did not come, when its timeout passes. A wait for what the
// program under test may or may not do (draw, stay quiet) returns what it saw
// (false, the last frame) and leaves the verdict to the caller. Every wait
// that returns a value is [[nodiscard]].
#pragma once

#include "deadline.h"
#include "images.h"
#include "processes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace harness {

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

// A window search that found a window of another title than the one wanted.
struct AnotherTitle : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    // waiting until at least one is mapped; with anotherTitleFails, a mapped
    // window of another title fails the wait at once (AnotherTitle), naming both. Events
    // other than its own wake-ups stay queued for the waits that want them.
    [[nodiscard]] std::vector<Window> waitForWindows(const std::string& wanted, milliseconds timeout = defaultTimeout,
                                                     bool anotherTitleFails = false);
    [[nodiscard]] Window waitForWindow(const std::string& wanted, milliseconds timeout = defaultTimeout);
    // The title as window managers show it, in UTF-8: _NET_WM_NAME where the
    // window sets it, otherwise WM_NAME decoded by its type (a STRING is Latin-1).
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
    // Whether the window's end (DestroyNotify: its client destroyed it or
    // went) came within the timeout; watch(w) first.
    [[nodiscard]] bool waitForWindowGone(Window w, milliseconds timeout);

    // Input, through XTest, as if from real devices.
    void pointerTo(int x, int y);
    void click(unsigned button, int x, int y);
    void key(const char* keysymName);

    void sync() const;

private:
    void waitForEvent(Window w, int type, milliseconds timeout);
    std::vector<Window> children(Window w) const;
    // The mapped top-level windows, framed or not, with their titles (empty: none).
    std::vector<std::pair<Window, std::string>> mappedWindows();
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

// Waits for a window of the program with this title, on a display where the
// program's windows are the only titled ones; when another title shows
// (AnotherTitle), or none, the failure also says how the program fared (still
// running, or its exit and what it printed).
[[nodiscard]] Window waitForWindowOf(Desktop& desktop, Process& program, const std::string& title,
                                     milliseconds timeout = defaultTimeout);

}  // namespace harness
