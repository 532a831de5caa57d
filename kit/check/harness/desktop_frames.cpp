// The desktop watching a window's drawing (Damage) and reading its frames (desktop.h).
#include "desktop.h"

#include <X11/Xutil.h>

#include <stdexcept>

namespace harness {

// Learns of drawing through one Damage object on one watched window, and reads the pixels back
// separately. The object reports only the step from an empty region to a non-empty one, so
// forgetFrames has to empty it before waitForFrame can see another frame. The two longer waits
// loop over these two, and all of them need watch first.
void Desktop::watch(Window w)
{
    if (damage_ != 0) {
        XDamageDestroy(dpy_, damage_);
    }
    watched_ = w;
    damage_ = XDamageCreate(dpy_, w, XDamageReportNonEmpty);
    // The manager's move, resize, unmapAndMap and waitForWindowGone wait for the structure events
    // selected here.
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
        // Xlib may already hold events it has read, which leave the descriptor quiet, so its queue
        // is looked through before waiting on the descriptor.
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
        throw std::runtime_error("cannot read the pixels of window " + std::to_string(w) +
                                 " (is it wholly on screen?)");
    }
    if (xi->red_mask != 0xff0000 || xi->green_mask != 0xff00 || xi->blue_mask != 0xff) {
        XDestroyImage(xi);
        throw std::runtime_error("window visual is not 8-bit-per-channel RGB");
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
        // The frame is judged before the time, so even a zero timeout tests one. With a gap of 200
        // ms and 120 ms left, the wait is 120 ms.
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
        // The gap is not cut to the time left: with a 5000 ms timeout, a 300 ms gap begun at 4900
        // may return true at 5200.
        if (!waitForFrame(gap)) {
            return true;
        }
    }
    return false;
}

}  // namespace harness
