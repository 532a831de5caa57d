// The menu program in a private X server, as the end-to-end tests drive it:
// the layout it must show, and a fixture that starts it, forces redraws and
// resizes, and closes it at the end of every test.
#pragma once

// Before the X11 headers, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "harness/toolkit.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace menu {

using namespace harness;

#ifndef GAME_MENU_SANITIZED
// How soon the program must end once asked to.
constexpr milliseconds promptExit{1000};
#else
// LeakSanitizer scans the whole heap before a sanitized process may end.
constexpr milliseconds promptExit{2000};
#endif

inline const std::vector<std::string> labels = {"New Game", "Load Game", "Options"};

// Where a label must stand in the window: its raster position, in window pixels.
struct Placement {
    int left;             // pixels from the left edge
    int baselineFromTop;  // pixels from the top edge down to the baseline
};

// The placements at the window's first size, where one canvas unit is one
// pixel, and at twice that size.
inline const std::vector<Placement> at640x480 = {{250, 80}, {250, 180}, {250, 280}};
inline const std::vector<Placement> at1280x960 = {{500, 160}, {500, 360}, {500, 560}};

// The menu as it must look: black, with each label's glyphs at its placement.
inline Image expectedMenu(int width, int height, const std::vector<Placement>& placements,
                          const std::map<std::string, Glyphs>& glyphs)
{
    Image image(width, height, 0x000000);
    for (size_t i = 0; i < labels.size(); ++i) {
        for (const LitPixel& p : glyphs.at(labels[i])) {
            const int x = placements[i].left + p.right;
            const int y = placements[i].baselineFromTop - 1 - p.up;
            if (x >= 0 && x < width && y >= 0 && y < height) {
                image.at(x, y) = 0xffffff;
            }
        }
    }
    return image;
}

inline std::string testName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

inline void expectFrame(const Image& expected, const Image& actual, const std::string& what)
{
    if (const auto difference = compareFrames(expected, actual, testName() + "-" + what)) {
        ADD_FAILURE() << what << ": the frame is not the expected one\n" << *difference;
    }
}

class Menu : public ::testing::Test {
protected:
    // Starts a private X server and the program in it, with these arguments
    // ("$DISPLAY" stands for the server's name), without waiting for it.
    void launch(const std::vector<std::string>& args = {}, bool withDisplayVariable = true)
    {
        xvfb = std::make_unique<Xvfb>();
        glyphs = renderHelvetica18(xvfb->display(), labels);
        desktop = std::make_unique<Desktop>(xvfb->display());

        std::vector<std::string> argv = wrapper;
        argv.push_back(binary);
        std::transform(args.begin(), args.end(), std::back_inserter(argv),
                       [&](const std::string& a) { return a == "$DISPLAY" ? xvfb->display() : a; });
        std::vector<std::string> env;
        if (withDisplayVariable) {
            env.push_back("DISPLAY=" + xvfb->display());
        }
        program = std::make_unique<Process>(argv, env);
    }

    // Launches the program and waits for its window and first frame.
    void start(const std::vector<std::string>& args = {}, bool withDisplayVariable = true)
    {
        launch(args, withDisplayVariable);
        window = waitForWindowOf(*desktop, *program, "Game Menu", startDeadline);
        desktop->watch(window);
        // With no window manager the toolkit may leave the window partly off screen.
        desktop->move(window, 0, 0);
        first = redraw(expectedMenu(640, 480, at640x480, glyphs));
    }

    // Makes the toolkit ask for a redraw by unmapping and mapping the window,
    // and returns the frame the window settles on, which must be the expected one.
    Image redraw(const Image& expected)
    {
        EXPECT_TRUE(desktop->redraw(window, frameDeadline)) << "no frame drawn after the window was mapped again";
        return desktop->settle(window, expected, frameDeadline);
    }

    // Resizes the window and returns the frame it settles on, which must be
    // the menu at these placements.
    Image resizeTo(int width, int height, const std::vector<Placement>& placements)
    {
        desktop->resetFrames();
        desktop->resize(window, width, height);
        EXPECT_TRUE(desktop->waitFrame(frameDeadline)) << "no frame drawn after resizing to " << width << "x" << height;
        return desktop->settle(window, expectedMenu(width, height, placements, glyphs), frameDeadline);
    }

    // Every test ends like a desktop session: the window is closed, and the
    // program must then leave quietly, having printed and written nothing.
    void TearDown() override
    {
        if (!program || window == 0 || !program->running()) {
            return;
        }
        desktop->close(window);
        const auto status = program->waitExit(exitDeadline);
        ASSERT_TRUE(status) << "still running " << exitDeadline.count() << " ms after its window was closed";
        EXPECT_EQ(describeStatus(*status), "exit 0");
        EXPECT_EQ(program->output(), "") << "the program must print nothing";
        EXPECT_TRUE(program->filesCreated().empty()) << "created " << program->filesCreated().front();
    }

    // The program, a command to run it under (such as valgrind), and the waits it needs.
    std::string binary = GAME_MENU_BINARY;
    std::vector<std::string> wrapper;
    milliseconds startDeadline = defaultDeadline;
    milliseconds frameDeadline = defaultDeadline;
    milliseconds exitDeadline = 2 * promptExit;

    std::unique_ptr<Xvfb> xvfb;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Process> program;
    std::map<std::string, Glyphs> glyphs;
    Window window = 0;
    Image first;
};

}  // namespace menu
