// The desktop finding windows by title, as window managers read titles (desktop.h).
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace harness {

namespace {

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
        throw std::runtime_error("cannot read the attributes of window " + std::to_string(w));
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
            throw std::runtime_error("no mapped window titled \"" + wanted + "\" within " +
                                     std::to_string(timeout.count()) + " ms");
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
        throw std::runtime_error(howTheProgramFared(e));
    }
}

}  // namespace harness
