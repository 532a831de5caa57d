// The floor does the menu's job: its frames are the menu's expected frames,
// pixel for pixel, built from freeglut's font as the menu's tests build them.
#include "floor_settings.h"
#include "menu_fixture.h"

namespace {

using namespace menu;

TEST_F(Menu, TheFloorDrawsTheMenusFrames)
{
    binary = FLOOR_PROGRAM;
    title = "Floor";
    start();  // which fails unless the first frame is the menu's at 640x480
    const Image doubled = resizeTo(1280, 960);
    expectScreenFrame(mainMenu, doubled, redraw(doubled), "floor-redrawn-at-1280x960");
}

}  // namespace
