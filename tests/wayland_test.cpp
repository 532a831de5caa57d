// The built program on a Wayland desktop, as GNOME and KDE run X programs:
// weston, headless, with its own window manager framing the window, serving
// the program through Xwayland. Looked at and closed the way the end-to-end
// tests do it on Xvfb, against the same expected frames. Xwayland is rootless,
// so frames are read from the window, not the root.
#include "menu_fixture.h"

namespace {

using namespace menu;

class Wayland : public Menu {
protected:
    void SetUp() override
    {
        weston = std::make_unique<Weston>();
        // Xwayland starts with the first X connection, the font reference's.
        startDeadline = milliseconds(20000);
    }
};

TEST_F(Wayland, OpensA640x480WindowTitledGameMenuShowingTheMenu)
{
    start();
    EXPECT_EQ(desktop->waitForWindows("Game Menu").size(), 1U);
    const XWindowAttributes a = desktop->attributes(window);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    expectFrame(expectedMenu(640, 480, at640x480, glyphs), first, "wayland-first-frame");
}

TEST_F(Wayland, ResizedTo1280x960StretchesTheLayoutWhileGlyphsKeepTheirSize)
{
    start();
    const Image doubled = resizeTo(1280, 960, at1280x960);
    expectFrame(doubled, redraw(doubled), "wayland-redrawn-at-1280x960");
}

TEST_F(Wayland, ClosingTheWindowEndsTheProcessPromptlyWithStatus0)
{
    start();
    const milliseconds took = closeAndExpectCleanExit();
    EXPECT_LT(took, promptExit) << "ms from WM_DELETE_WINDOW to exit: " << took.count();
}

}  // namespace
