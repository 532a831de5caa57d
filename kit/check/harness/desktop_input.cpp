// The desktop's input devices: the pointer, its buttons and the keyboard, through XTest (desktop.h).
#include "desktop.h"

#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace harness {

// Sends pointer, button and key events through XTest, a press always followed by its release. Each
// action ends in XSync, so the server has processed the requests on return, though the program may
// not have reacted yet.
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
    // An unknown name gives NoSymbol, a keysym on no key gives code 0; both throw before anything
    // is pressed.
    if (sym == NoSymbol || code == 0) {
        throw std::runtime_error(std::string("no key for ") + keysymName);
    }
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

}  // namespace harness
