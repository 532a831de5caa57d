// The menu on the display servers and systems players have, each a row of
// one table (platforms.h), checked against the same expected frames and
// closed the same way. The display servers' rows are here:
// - Xvfb, the X server of the other suites;
// - a Wayland desktop, as GNOME and KDE run X programs: weston, headless, with
//   its own window manager framing the window, serving the built program
//   through Xwayland (rootless, so frames are read from the window);
// - a VNC remote desktop's X server, Xtigervnc.
// Windows under Wine is platforms_wine.cpp's row, the cross builds' packages
// under qemu platforms_cross.cpp's.
#include "platforms.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace {

using namespace menu;

// Which X server this is, by what only it shows: Xwayland names its outputs
// XWAYLAND0 and on, Xtigervnc VNC-0 and on beside its VNC-EXTENSION, and
// Xvfb has the one output "screen".
std::string xServerOf(Display* dpy)
{
    std::vector<std::string> outputs;
    if (XRRScreenResources* r = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy))) {
        for (int i = 0; i < r->noutput; ++i) {
            XRROutputInfo* o = XRRGetOutputInfo(dpy, r, r->outputs[i]);
            outputs.emplace_back(o->name, static_cast<size_t>(o->nameLen));
            XRRFreeOutputInfo(o);
        }
        XRRFreeScreenResources(r);
    }
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    const bool vnc = XQueryExtension(dpy, "VNC-EXTENSION", &opcode, &firstEvent, &firstError) != 0;
    const std::string vendor = ServerVendor(dpy);
    const auto allNamed = [&](const std::string& prefix) {
        return !outputs.empty() && std::all_of(outputs.begin(), outputs.end(),
                                               [&](const std::string& o) { return o.rfind(prefix, 0) == 0; });
    };
    if (!vnc && allNamed("XWAYLAND")) {
        return "Xwayland";
    }
    if (vnc && allNamed("VNC-")) {
        return "Xtigervnc";
    }
    if (!vnc && outputs == std::vector<std::string>{"screen"} && vendor == "The X.Org Foundation") {
        return "Xvfb";
    }
    std::string seen = "an X server of " + vendor + (vnc ? ", with VNC-EXTENSION," : "") + " with the outputs";
    for (const std::string& o : outputs) {
        seen += " " + o;
    }
    return seen;
}

// A row passes only on the server it names.
TEST_P(OnPlatform, RunsOnTheXServerItsRowNames)
{
    desktop = std::make_unique<Desktop>(display());
    EXPECT_EQ(xServerOf(desktop->display()), GetParam().xServer);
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
    expectScreenFrame(mainMenu, doubled, redraw(doubled),
                      std::string(GetParam().name) + "-redrawn-at-1280x960");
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

// Xwayland starts with the first X connection, the font reference's.
Launcher onXwayland()
{
    Launcher launcher;
    launcher.startTimeout = milliseconds(20000);
    return launcher;
}

const bool servers = addPlatforms({
    {"xvfb", start<Xvfb>, {}, {}, exitLimit, true, "Xvfb"},
    {"wayland", start<Weston>, {}, onXwayland(), exitLimit, true, "Xwayland"},
    {"vnc", start<Xtigervnc>, {}, {}, exitLimit, true, "Xtigervnc"},
});

INSTANTIATE_TEST_SUITE_P(Platforms, OnPlatform, ::testing::ValuesIn(platforms()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
