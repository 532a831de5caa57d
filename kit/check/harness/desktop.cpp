// The desktop's connection to the test's X server, and the X errors its
// own requests cause (desktop.h). Its other concerns are files of their own:
// finding windows and their titles (desktop_windows.cpp), their frames
// (desktop_frames.cpp), the window manager's actions (desktop_manager.cpp)
// and input (desktop_input.cpp).
#include "desktop.h"

#include <X11/extensions/XTest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace harness {

namespace {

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
        throw std::runtime_error("cannot open display " + display);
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
        throw std::runtime_error("the X server has no XTEST extension");
    }
    if (!XDamageQueryExtension(dpy_, &damageEvent_, &errorBase)) {
        throw std::runtime_error("the X server has no DAMAGE extension");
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

}  // namespace harness
