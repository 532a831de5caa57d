// The menu on the display servers and systems players have, each a row of
// one table (platforms.h), checked against the same expected frames and
// closed the same way. The display servers' rows are here:
// - Xvfb, the X server of the other suites;
// - a Wayland desktop, as GNOME and KDE run X programs: weston, headless, with
//   its own window manager framing the window, serving the built program
//   through Xwayland (rootless, so frames are read from the window);
// - a VNC remote desktop's X server, Xtigervnc;
// - X.Org's own server, Xorg, as a desktop runs it, with its dummy driver in
//   place of a graphics card.
// Windows under Wine is platforms_wine.cpp's row, the cross builds' packages
// under qemu platforms_cross.cpp's.
#include "platforms.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace menu;

// A row runs on the X server its display server says, as that server proves.
TEST_P(OnPlatform, RunsOnTheXServerItsDisplayServerSays)
{
    desktop = std::make_unique<Desktop>(display());
    const XServerLook look = lookOf(desktop->display());
    EXPECT_TRUE(server->shows(look)) << "expected " << server->xServer() << ", seen " << describe(look);
}

TEST_P(OnPlatform, OpensA640x480WindowTitledAsTheIdentitySaysShowingTheMenu)
{
    start();
    EXPECT_EQ(desktop->waitForWindows(title).size(), 1U);
    expectTheMenuAt640x480(std::string(GetParam().name) + "-first-frame");
}

TEST_P(OnPlatform, ResizedTo1280x960StretchesTheLayoutWhileGlyphsKeepTheirSize)
{
    start();
    const Image doubled = resizeTo(1280, 960);
    expectScreenFrame(mainMenu, doubled, redraw(doubled), std::string(GetParam().name) + "-redrawn-at-1280x960");
}

TEST_P(OnPlatform, DrawsNothingAndUsesNoCpuWhileNothingHappens)
{
    start();
    ASSERT_TRUE(desktop->waitForNoFrame(milliseconds(250), launcher.frameTimeout)) << "still drawing after start-up";
    const long before = program->cpuTicks();
    EXPECT_FALSE(desktop->waitForFrame(milliseconds(1000))) << "drew a frame nobody asked for";
    if (GetParam().startsTheProgram) {
        EXPECT_LE(program->cpuTicks() - before, 1) << "CPU clock ticks used over 1 s of quiet";
    }
}

TEST_P(OnPlatform, ClosingTheWindowEndsTheProcessWithStatus0)
{
    start();
    const milliseconds took = closeAndExpectCleanExit();
    EXPECT_LT(took.count(), GetParam().exitLimit.count())
        << "ms from WM_DELETE_WINDOW to " << closeTimedTo() << "; " << floorsClose();
}

// A row for each display server (kit/check/harness/display_servers.txt).
std::vector<Platform> serverRows()
{
    std::vector<Platform> rows;
    std::transform(displayServers().begin(), displayServers().end(), std::back_inserter(rows),
                   [](const DisplayServerRow& server) { return Platform(server.name).on(server.start); });
    return rows;
}

const bool servers = addPlatforms(serverRows());

INSTANTIATE_TEST_SUITE_P(Platforms, OnPlatform, ::testing::ValuesIn(platforms()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
