// The floor the menu is measured against: the least an OpenGL program on X can
// do for the same job, written on Xlib and GLX with no toolkit. One 640x480
// double-buffered RGBA window titled "Floor" showing the menu's labels with the
// same glyph bitmaps, at the same raster positions in the same projection, in
// the same colours (floor-glyphs takes all of it from the menu's table and
// freeglut's font when the floor is built), one glBitmap per character; drawn on Expose only, the viewport
// following the window as freeglut's does, ending when the window manager
// asks the window to close (WM_DELETE_WINDOW).
#include "floor_glyphs.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

Display* dpy = nullptr;
Window window = 0;

void drawLabel(float x, float y, const char* text)
{
    glRasterPos2f(x, y);
    for (const char* c = text; *c != '\0'; ++c) {
        const Glyph& g = *std::find_if(std::begin(glyphs), std::end(glyphs),
                                       [&](const Glyph& candidate) { return candidate.character == *c; });
        glBitmap(g.width, glyphRows, 0, glyphOrigin, static_cast<float>(g.width), 0, g.bits.data());
    }
}

// Kept out of line so that the benchmark can count one frame's instructions.
[[gnu::noinline]] void drawFrame()
{
    glClearColor(backgroundColour[0], backgroundColour[1], backgroundColour[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, canvasWidth, 0, canvasHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glColor3fv(textColour);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const Label& label : labels) {
        drawLabel(label.x, label.y, label.text);
    }
    glXSwapBuffers(dpy, window);
}

}  // namespace

int main()
{
    dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        std::fprintf(stderr, "floor: cannot open display '%s'\n", XDisplayName(nullptr));
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
    XVisualInfo* visual = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
    if (visual == nullptr) {
        std::fprintf(stderr, "floor: no double-buffered RGBA visual\n");
        return 1;
    }
    const Window root = RootWindow(dpy, visual->screen);
    XSetWindowAttributes set{};
    set.colormap = XCreateColormap(dpy, root, visual->visual, AllocNone);
    set.event_mask = ExposureMask | StructureNotifyMask;
    window = XCreateWindow(dpy, root, 0, 0, 640, 480, 0, visual->depth, InputOutput, visual->visual,
                           CWColormap | CWEventMask, &set);
    XStoreName(dpy, window, "Floor");
    Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, window, &deleteWindow, 1);
    GLXContext context = glXCreateContext(dpy, visual, nullptr, True);
    XFree(visual);
    glXMakeCurrent(dpy, window, context);
    XMapWindow(dpy, window);

    for (bool open = true; open;) {
        XEvent event;
        XNextEvent(dpy, &event);
        switch (event.type) {
        case ConfigureNotify:
            glViewport(0, 0, event.xconfigure.width, event.xconfigure.height);
            break;
        case Expose:
            if (event.xexpose.count == 0) {
                drawFrame();
            }
            break;
        case ClientMessage:
            open = static_cast<Atom>(event.xclient.data.l[0]) != deleteWindow;
            break;
        default:
            break;
        }
    }
    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, context);
    XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
    return 0;
}
