#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace harness {
namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// The Desktops by connection, for Xlib's error handler, which is one for the
// whole process and is told only the connection.
std::map<Display*, Desktop*>& desktops()
{
    static std::map<Display*, Desktop*> byConnection;
    return byConnection;
}

// A request's name from Xlib's error database: "X_MapWindow" for the core
// protocol, "XDamageCreate" for an extension the database knows.
std::string requestName(Display* dpy, const std::map<int, std::string>& extensions, int major, int minor)
{
    std::string key = std::to_string(major);
    std::string fallback = "core request " + key;
    if (major >= 128) {
        const auto found = extensions.find(major);
        const std::string extension = found != extensions.end() ? found->second : "extension " + key;
        key = extension + "." + std::to_string(minor);
        fallback = extension + " request " + std::to_string(minor);
    }
    char text[256];
    XGetErrorDatabaseText(dpy, "XRequest", key.c_str(), fallback.c_str(), text, sizeof text);
    return text;
}

// A text property's text in UTF-8, decoded by its type, as window managers
// decode a title: UTF8_STRING as it is, STRING as Latin-1, anything else
// (COMPOUND_TEXT) through Xlib.
std::string utf8Text(Display* dpy, XTextProperty& text)
{
    if (text.value == nullptr) {
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(text.value), text.nitems);
    if (text.encoding == XInternAtom(dpy, "UTF8_STRING", False)) {
        return bytes;
    }
    std::string result;
    if (text.encoding == XA_STRING) {
        for (const unsigned char c : bytes) {
            if (c < 0x80) {
                result += static_cast<char>(c);
            } else {
                result += static_cast<char>(0xC0 | (c >> 6));
                result += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return result;
    }
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(dpy, &text, &list, &count) >= Success && list != nullptr) {
        for (int i = 0; i < count; ++i) {
            result += list[i];
        }
        XFreeStringList(list);
    }
    return result;
}

}  // namespace

std::string describe(const XError& e)
{
    std::ostringstream s;
    s << e.error << " for request " << e.request << " (major " << e.requestCode << ", minor " << e.minorCode
      << ") on resource 0x" << std::hex << e.resource;
    return s.str();
}

int Desktop::recordXError(Display* dpy, XErrorEvent* e)
{
    char text[256];
    XGetErrorText(dpy, e->error_code, text, sizeof text);
    const auto found = desktops().find(dpy);
    if (found == desktops().end()) {
        // The toolkit's own connection in a test process (the font reference,
        // the in-process tests): reported, for the test to fail on its result.
        std::fprintf(stderr, "harness: X error on a connection not a desktop's: %s (request %d.%d, resource 0x%lx)\n",
                     text, e->request_code, e->minor_code, e->resourceid);
        return 0;
    }
    Desktop& desktop = *found->second;
    if (e->error_code == BadWindow && desktop.searchingFrom_ && e->serial >= *desktop.searchingFrom_) {
        return 0;  // a window gone while the search looked at it: expected
    }
    desktop.xErrors_.push_back({text, requestName(dpy, desktop.extensions_, e->request_code, e->minor_code),
                                e->request_code, e->minor_code, e->resourceid, e->serial});
    return 0;
}

Desktop::Desktop(const std::string& display)
{
    XSetErrorHandler(recordXError);
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_ == nullptr) {
        fail("cannot open display " + display);
    }
    desktops()[dpy_] = this;
    int extensions = 0;
    char** names = XListExtensions(dpy_, &extensions);
    for (int i = 0; i < extensions; ++i) {
        int opcode = 0;
        int firstEvent = 0;
        int firstError = 0;
        if (XQueryExtension(dpy_, names[i], &opcode, &firstEvent, &firstError)) {
            extensions_[opcode] = names[i];
        }
    }
    XFreeExtensionList(names);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
        fail("the X server has no XTEST extension");
    }
    if (!XDamageQueryExtension(dpy_, &damageEvent_, &errorBase)) {
        fail("the X server has no DAMAGE extension");
    }
    XDamageQueryVersion(dpy_, &major, &minor);
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
}

Desktop::~Desktop()
{
    XCloseDisplay(dpy_);
    desktops().erase(dpy_);
}

std::vector<XError> Desktop::takeXErrors()
{
    return std::exchange(xErrors_, {});
}

void Desktop::sync() const
{
    XSync(dpy_, False);
}

std::string Desktop::title(Window w) const
{
    // As window managers read it: _NET_WM_NAME where the window sets it,
    // otherwise WM_NAME.
    XTextProperty name{};
    if (XGetTextProperty(dpy_, w, &name, XInternAtom(dpy_, "_NET_WM_NAME", False)) == 0 &&
        XGetWMName(dpy_, w, &name) == 0) {
        return {};
    }
    std::string result = utf8Text(dpy_, name);
    XFree(name.value);
    return result;
}

XWindowAttributes Desktop::attributes(Window w) const
{
    XWindowAttributes a{};
    if (XGetWindowAttributes(dpy_, w, &a) == 0) {
        fail("cannot read the attributes of window " + std::to_string(w));
    }
    return a;
}

std::vector<std::pair<Window, std::string>> Desktop::mappedWindows()
{
    // Windows come and go while they are looked at: the BadWindow errors of
    // these requests are expected. Each is a round trip, so every error of
    // the search has come in when it ends.
    searchingFrom_ = NextRequest(dpy_);
    std::vector<std::pair<Window, std::string>> found;
    // A window manager puts each top-level window into a frame of its own.
    for (const Window top : children(DefaultRootWindow(dpy_))) {
        std::vector<Window> candidates = {top};
        const std::vector<Window> framed = children(top);
        candidates.insert(candidates.end(), framed.begin(), framed.end());
        for (const Window w : candidates) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(dpy_, w, &a) != 0 && a.map_state == IsViewable) {
                found.emplace_back(w, title(w));
            }
        }
    }
    searchingFrom_.reset();
    return found;
}

std::vector<Window> Desktop::waitForWindows(const std::string& wanted, milliseconds timeout, bool anotherTitleFails)
{
    const Deadline until(timeout);
    const Window root = DefaultRootWindow(dpy_);
    for (bool look = true;;) {
        if (look) {
            std::vector<Window> found;
            std::string other;
            const auto mapped = mappedWindows();
            searchingFrom_ = NextRequest(dpy_);  // (they may go meanwhile, as in the search)
            for (const auto& [w, name] : mapped) {
                if (name == wanted) {
                    found.push_back(w);
                } else if (!name.empty()) {
                    other = name;
                }
                // A window may take its title after it is mapped (a browser
                // once its page is in): its property changes wake the wait too.
                XWindowAttributes a{};
                if (XGetWindowAttributes(dpy_, w, &a) != 0 && (a.your_event_mask & PropertyChangeMask) == 0) {
                    XSelectInput(dpy_, w, a.your_event_mask | PropertyChangeMask);
                }
            }
            XSync(dpy_, False);
            searchingFrom_.reset();
            if (!found.empty()) {
                return found;
            }
            if (anotherTitleFails && !other.empty()) {
                std::string says = "a window titled \"" + other;
                says += "\" was mapped, where one titled \"" + wanted + "\" was expected";
                throw AnotherTitle(says);
            }
        }
        // The root's substructure events (a window mapped, reparented, ...)
        // and the windows' property changes (a title set) are this wait's
        // wake-ups, and the only events it takes: the rest stay queued for
        // the waits that want them.
        XEvent ev;
        look = false;
        while (XCheckWindowEvent(dpy_, root, SubstructureNotifyMask, &ev) ||
               XCheckTypedEvent(dpy_, PropertyNotify, &ev)) {
            look = true;
        }
        if (until.expired() || (!look && !waitReadable(ConnectionNumber(dpy_), until))) {
            fail("no mapped window titled \"" + wanted + "\" within " + std::to_string(timeout.count()) + " ms");
        }
    }
}

std::vector<Window> Desktop::children(Window w) const
{
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(dpy_, w, &root, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

Window Desktop::waitForWindow(const std::string& wanted, milliseconds timeout)
{
    return waitForWindows(wanted, timeout).front();
}

Window waitForWindowOf(Desktop& desktop, Process& program, const std::string& title, milliseconds timeout)
{
    const auto howTheProgramFared = [&](const std::exception& e) {
        return e.what() + ("; the program " + program.describe());
    };
    try {
        return desktop.waitForWindows(title, timeout, true).front();
    } catch (const AnotherTitle& e) {
        throw AnotherTitle(howTheProgramFared(e));
    } catch (const std::exception& e) {
        fail(howTheProgramFared(e));
    }
}

void Desktop::watch(Window w)
{
    if (damage_ != 0) {
        XDamageDestroy(dpy_, damage_);
    }
    watched_ = w;
    damage_ = XDamageCreate(dpy_, w, XDamageReportNonEmpty);
    XSelectInput(dpy_, w, StructureNotifyMask);
    forgetFrames();
}

void Desktop::forgetFrames()
{
    // A notify that arrives after the subtract means drawing landed since,
    // and the region is not empty again: subtract once more.
    XEvent ev;
    bool drained = true;
    while (drained) {
        XDamageSubtract(dpy_, damage_, None, None);
        XSync(dpy_, False);
        drained = false;
        while (XCheckTypedEvent(dpy_, damageEvent_ + XDamageNotify, &ev)) {
            drained = true;
        }
    }
}

bool Desktop::waitForFrame(milliseconds timeout)
{
    const Deadline until(timeout);
    for (;;) {
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == damageEvent_ + XDamageNotify) {
                return true;
            }
        }
        if (!waitReadable(ConnectionNumber(dpy_), until)) {
            return false;
        }
    }
}

Image Desktop::capture(Window w) const
{
    const XWindowAttributes a = attributes(w);
    XImage* xi =
        XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (xi == nullptr) {
        fail("cannot read the pixels of window " + std::to_string(w) + " (is it wholly on screen?)");
    }
    if (xi->red_mask != 0xff0000 || xi->green_mask != 0xff00 || xi->blue_mask != 0xff) {
        XDestroyImage(xi);
        fail("window visual is not 8-bit-per-channel RGB");
    }
    Image image(a.width, a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            image.at(x, y) = static_cast<std::uint32_t>(XGetPixel(xi, x, y) & 0xffffff);
        }
    }
    XDestroyImage(xi);
    return image;
}

Image Desktop::waitForFrameThat(Window w, const std::function<bool(const Image&)>& done, milliseconds timeout,
                                std::optional<milliseconds> quietGap)
{
    const Deadline until(timeout);
    for (;;) {
        // Forget before reading, so that a frame landing after the read is seen.
        forgetFrames();
        Image seen = capture(w);
        const milliseconds left(until.remainingMs());
        if (done(seen) || !waitForFrame(quietGap ? std::min(*quietGap, left) : left)) {
            return seen;
        }
    }
}

bool Desktop::waitForNoFrame(milliseconds gap, milliseconds timeout)
{
    const Deadline until(timeout);
    while (!until.expired()) {
        forgetFrames();
        if (!waitForFrame(gap)) {
            return true;
        }
    }
    return false;
}

void Desktop::waitForEvent(Window w, int type, milliseconds timeout)
{
    const Deadline until(timeout);
    for (;;) {
        XEvent ev;
        if (XCheckTypedWindowEvent(dpy_, w, type, &ev)) {
            return;
        }
        if (!waitReadable(ConnectionNumber(dpy_), until)) {
            fail("X event " + std::to_string(type) + " for window " + std::to_string(w) + " did not arrive");
        }
        XEventsQueued(dpy_, QueuedAfterReading);
    }
}

bool Desktop::waitForWindowGone(Window w, milliseconds timeout)
{
    const Deadline until(timeout);
    for (;;) {
        XEvent ev;
        if (XCheckTypedWindowEvent(dpy_, w, DestroyNotify, &ev)) {
            return true;
        }
        if (!waitReadable(ConnectionNumber(dpy_), until)) {
            return false;
        }
        XEventsQueued(dpy_, QueuedAfterReading);
    }
}

void Desktop::move(Window w, int x, int y)
{
    const XWindowAttributes a = attributes(w);
    if (a.x == x && a.y == y) {
        return;
    }
    XMoveWindow(dpy_, w, x, y);
    waitForEvent(w, ConfigureNotify, defaultTimeout);
}

void Desktop::resize(Window w, int width, int height)
{
    const XWindowAttributes a = attributes(w);
    if (a.width == width && a.height == height) {
        return;
    }
    XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    waitForEvent(w, ConfigureNotify, defaultTimeout);
}

void Desktop::unmapAndMap(Window w)
{
    XUnmapWindow(dpy_, w);
    waitForEvent(w, UnmapNotify, defaultTimeout);
    XMapWindow(dpy_, w);
    waitForEvent(w, MapNotify, defaultTimeout);
}

void Desktop::coverAndUncover(Window w)
{
    const XWindowAttributes a = attributes(w);
    XSetWindowAttributes cover{};
    cover.override_redirect = True;
    cover.background_pixel = 0xff00ff;  // loud, should it ever show in a frame
    const Window c = XCreateWindow(dpy_, DefaultRootWindow(dpy_), a.x, a.y, static_cast<unsigned>(a.width),
                                   static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &cover);
    XSelectInput(dpy_, c, StructureNotifyMask | ExposureMask);
    XMapRaised(dpy_, c);
    waitForEvent(c, Expose, defaultTimeout);
    XDestroyWindow(dpy_, c);
    waitForEvent(c, DestroyNotify, defaultTimeout);
}

void Desktop::close(Window w)
{
    const Atom protocols = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int count = 0;
    bool offered = false;
    if (XGetWMProtocols(dpy_, w, &list, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            offered = offered || list[i] == deleteWindow;
        }
        XFree(list);
    }
    if (!offered) {
        fail("window does not take WM_DELETE_WINDOW; a window manager would have to kill its client");
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

void Desktop::pointerTo(int x, int y)
{
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XSync(dpy_, False);
}

void Desktop::click(unsigned button, int x, int y)
{
    pointerTo(x, y);
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
}

void Desktop::key(const char* keysymName)
{
    const KeySym sym = XStringToKeysym(keysymName);
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    if (sym == NoSymbol || code == 0) {
        fail(std::string("no key for ") + keysymName);
    }
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

}  // namespace harness
