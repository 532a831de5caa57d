// The desktop as window manager: moving, resizing, covering and closing a window, each waited on (desktop.h).
#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace harness {

// Sends a window request, then takes the matching event from Xlib's queue as the sign that the
// server applied it. Events of other types or windows stay queued. The events arrive only if
// selected beforehand: watch does so for the program's window, coverAndUncover for its own cover.
// close is the exception, as it asks the program and does not wait for the window to go.
void Desktop::waitForEvent(Window w, int type, milliseconds timeout)
{
    const Deadline until(timeout);
    for (;;) {
        XEvent ev;
        if (XCheckTypedWindowEvent(dpy_, w, type, &ev)) {
            return;
        }
        if (!waitReadable(ConnectionNumber(dpy_), until)) {
            throw std::runtime_error("X event " + std::to_string(type) + " for window " + std::to_string(w) +
                                     " did not arrive");
        }
        // Moves what made the descriptor readable into Xlib's queue, where the next check looks.
        XEventsQueued(dpy_, QueuedAfterReading);
    }
}

// The same loop as waitForEvent, but a passed deadline is an answer here, not a failure.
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
    // The server sends no ConfigureNotify when nothing changes, so moving a window at 10,20 to
    // 10,20 would wait out the whole timeout and throw.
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
    // Keeps a window manager from framing or placing the cover, so it lands exactly at the
    // coordinates given.
    cover.override_redirect = True;
    cover.background_pixel = 0xff00ff;  // loud, should it ever show in a frame
    const Window c = XCreateWindow(dpy_, DefaultRootWindow(dpy_), a.x, a.y, static_cast<unsigned>(a.width),
                                   static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWOverrideRedirect | CWBackPixel, &cover);
    XSelectInput(dpy_, c, StructureNotifyMask | ExposureMask);
    XMapRaised(dpy_, c);
    // Expose tells that the cover is really showing; destroying it sooner might never hide the
    // window, and no redraw would follow.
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
    // Zero means the protocols could not be read, as when the window sets none; offered then stays
    // false and close throws.
    if (XGetWMProtocols(dpy_, w, &list, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            offered = offered || list[i] == deleteWindow;
        }
        XFree(list);
    }
    if (!offered) {
        throw std::runtime_error(
            "window does not take WM_DELETE_WINDOW; a window manager would have to kill its client");
    }
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(deleteWindow);
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events that client selected.
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

}  // namespace harness
