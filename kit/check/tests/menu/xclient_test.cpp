// script/xclient, the tool docs/platforms.md shows the toolkit's limits
// with, on the menu: it tells lit pixels from black ones, closes the window
// as a window manager does, and its synthetic ConfigureNotify and
// UnmapNotify reach the toolkit as the limits there say.
#include "menu_fixture.h"
#include "tests_settings.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {

using namespace menu;

class XClient : public Menu {
protected:
    // Runs script/xclient on the test's display and the program's window.
    std::string xclient(const std::string& command, const std::vector<int>& args = {})
    {
        std::ostringstream id;
        id << "0x" << std::hex << window;
        std::vector<std::string> argv = {XCLIENT, command, id.str()};
        std::transform(args.begin(), args.end(), std::back_inserter(argv), [](int a) { return std::to_string(a); });
        return runToEnd(argv, {"DISPLAY=" + display()});
    }

    // Whether a label's box, 20 pixels above its baseline, is lit, the
    // window showing a layout of this size from its bottom-left corner.
    std::string labelLit(const Label& label, int layoutWidth, int layoutHeight)
    {
        const Placement p = placementOf(label, layoutWidth, layoutHeight);
        return xclient("lit", {p.left, p.baselineFromTop - (layoutHeight - 480) - 18, 60, 20});
    }
};

TEST_F(XClient, TellsLitPixelsAndClosesTheWindowAsAWindowManagerDoes)
{
    start();
    EXPECT_EQ(labelLit(mainMenu.labels[0], 640, 480), "True\n");
    EXPECT_EQ(xclient("lit", {0, 0, 10, 10}), "False\n") << "the top-left corner, where no label is";
    ended = true;
    xclient("close");
    const auto status = program->waitExit(launcher.exitTimeout);
    ASSERT_TRUE(status) << "still running after script/xclient close";
    EXPECT_TRUE(exitedWith0(*status)) << program->describe();
}

TEST_F(XClient, ItsConfigureNotifyAndUnmapNotifyAreBelieved)
{
    start();
    // Told 1280x960, the 640x480 window shows that layout's bottom-left corner:
    // the last label, not the first.
    desktop->forgetFrames();
    xclient("configure", {1280, 960});
    ASSERT_TRUE(desktop->waitForFrame()) << "no frame after the synthetic ConfigureNotify";
    ASSERT_TRUE(desktop->waitForNoFrame(milliseconds(250)));
    EXPECT_EQ(labelLit(mainMenu.labels.back(), 1280, 960), "True\n");
    EXPECT_EQ(labelLit(mainMenu.labels[0], 640, 480), "False\n");
    // Told it is unmapped, the toolkit draws no more, even for a real resize.
    xclient("unmap");
    desktop->sync();
    desktop->forgetFrames();
    desktop->resize(window, 960, 720);
    EXPECT_FALSE(desktop->waitForFrame(milliseconds(1000))) << "drew after the synthetic UnmapNotify";
}

}  // namespace
