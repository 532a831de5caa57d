// The menu program in a private X server, as the end-to-end tests drive it:
// a fixture that starts it, forces redraws and resizes, checks its frames
// against the expected ones of a screen (the menu unless a check names
// another), and closes it at the end of every test. A check's failure is
// reported at the test's line (Here).
#pragma once

// Before the X11 headers, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include "harness.h"
#include "launchers.h"
#include "menu_frames.h"
#include "menu_listings.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace menu {

using namespace harness;

// Runs a command to its end, in this environment, and returns what it printed
// on stdout; fails the test when it does not end within the timeout with status 0.
inline std::string runToEnd(const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
                            milliseconds timeout = milliseconds(20000))
{
    Process p(command, environment);
    const auto status = p.waitExit(timeout);
    EXPECT_TRUE(status && exitedWith0(*status)) << command[0] << " " << p.describe();
    return p.stdoutText();
}

// What the machine does meanwhile, for the message of a missed time limit:
// how long the floor (bench/floor, the same window on bare Xlib and GLX)
// takes to end on this server, just after: when its window is closed as a
// window manager closes it, or, with serverGoesAway, when the server is killed.
inline std::string floorsEnd(DisplayServer& server, bool serverGoesAway)
{
    const std::string how = serverGoesAway ? "the floor, its own X server killed the same way just after,"
                                           : "the floor, closed the same way on the same server just after,";
    Process floor({FLOOR_BINARY}, {"DISPLAY=" + server.display()});
    try {
        auto desktop = std::make_unique<Desktop>(server.display());
        const Window w = desktop->waitForWindows("Floor", milliseconds(20000)).front();
        const auto ending = Clock::now();
        if (serverGoesAway) {
            desktop.reset();  // only the floor may notice
            server.kill();
        } else {
            desktop->close(w);
            desktop->sync();
        }
        const auto status = floor.waitExit(milliseconds(20000));
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - ending);
        return status ? how + " took " + std::to_string(took.count()) + " ms to end"
                      : how + " was still running 20 s later";
    } catch (const std::exception& e) {
        return "the floor, started to compare, showed no window: " + std::string(e.what());
    }
}

class Menu : public ::testing::Test {
protected:
    // The test's X display: its display server's, a private Xvfb unless the
    // test chose another.
    std::string display()
    {
        if (!server) {
            server = std::make_unique<Xvfb>();
        }
        return server->display();
    }

    // Starts the program on the test's X display with these arguments
    // ("$DISPLAY" stands for the display's name), without waiting for it.
    void launch(const std::vector<std::string>& args = {}, bool withDisplayVariable = true)
    {
        const std::string name = display();
        glyphs = glyphsOf(mainMenu);
        desktop = std::make_unique<Desktop>(name);

        std::vector<std::string> argv = launcher.command;
        argv.push_back(binary);
        std::transform(args.begin(), args.end(), std::back_inserter(argv),
                       [&](const std::string& a) { return a == "$DISPLAY" ? name : a; });
        std::vector<std::string> env = environment;
        if (withDisplayVariable) {
            env.push_back("DISPLAY=" + name);
        }
        program = std::make_unique<Process>(argv, env);
    }

    // The glyphs of a screen's labels, drawn by the font reference once per test.
    const std::map<std::string, Glyphs>& glyphsOf(const ScreenTable& screen)
    {
        auto found = screensGlyphs.find(screen.name);
        if (found == screensGlyphs.end()) {
            found = screensGlyphs.emplace(screen.name, renderText(display(), screen.font, textsOf(screen))).first;
        }
        return found->second;
    }

    // Launches the program and waits for its window and first frame, which
    // must be the menu at 640x480. A window of another title fails the test
    // at once, naming both.
    void start(const std::vector<std::string>& args = {}, bool withDisplayVariable = true, Here here = Here())
    {
        launch(args, withDisplayVariable);
        try {
            window = waitForWindowOf(*desktop, *program, title, launcher.startTimeout);
        } catch (const std::exception& e) {
            const ::testing::ScopedTrace trace(__FILE__, __LINE__, "the window looked for here");
            const bool anotherTitle = dynamic_cast<const AnotherTitle*>(&e) != nullptr;
            ADD_FAILURE_AT(here.file, here.line)
                << e.what()
                << (anotherTitle ? "\nmain.cpp's glutCreateWindow and GAME_TITLE in cmake/Identity.cmake must agree"
                                 : "");
            throw std::runtime_error("no window to test");
        }
        desktop->watch(window);
        // With no window manager the toolkit may leave the window partly off
        // screen, where its pixels cannot be read.
        if (!server->placesWindows()) {
            desktop->move(window, 0, 0);
        }
        remapped = redraw(expectedFrame(mainMenu, 640, 480, glyphs), here);
    }

    // The window is 640x480, and the frame start() saw after remapping it is
    // the menu at that size.
    void expectTheMenuAt640x480(const std::string& what, Here here = Here())
    {
        const XWindowAttributes a = desktop->attributes(window);
        if (a.width != 640 || a.height != 480) {
            ADD_FAILURE_AT(here.file, here.line) << "the window is " << a.width << "x" << a.height << ", not 640x480";
        }
        expectScreenFrame(mainMenu, expectedFrame(mainMenu, 640, 480, glyphs), remapped, glyphs, what, here);
    }

    // Does something that makes the toolkit draw, waits for the window to
    // settle on the expected frame of the screen and returns the frame it
    // settled on; the test fails, with the frames saved, when no frame comes,
    // or when the window stops drawing (a quiet gap after its last frame) on
    // another frame.
    [[nodiscard]] Image frameAfter(const std::function<void()>& action, const Image& expected, const std::string& what,
                                   const ScreenTable& screen = mainMenu, Here here = Here())
    {
        desktop->forgetFrames();
        action();
        if (!desktop->waitForFrame(launcher.frameTimeout)) {
            ADD_FAILURE_AT(here.file, here.line)
                << "no frame drawn after " << what << " within " << launcher.frameTimeout.count() << " ms";
            return desktop->capture(window);
        }
        Image seen = desktop->waitForFrameThat(
            window, [&](const Image& frame) { return frame == expected; }, launcher.frameTimeout, launcher.quietGap);
        expectScreenFrame(screen, expected, seen, glyphsOf(screen), what, here);
        sync(here);
        return seen;
    }

    // Waits until the X server has handled every request so far, and fails
    // the test for each X error one of them caused, naming the request.
    void sync(Here here = Here())
    {
        desktop->sync();
        for (const XError& e : desktop->takeXErrors()) {
            ADD_FAILURE_AT(here.file, here.line) << "X error: " << describe(e);
        }
    }

    // Does something that makes the program draw, and requires the window to
    // settle on this screen laid out for the window's size.
    void expectScreenAfter(const std::function<void()>& action, const ScreenTable& screen, const std::string& what,
                           Here here = Here())
    {
        const XWindowAttributes a = desktop->attributes(window);
        (void)frameAfter(action, expectedFrame(screen, a.width, a.height, glyphsOf(screen)), what, screen, here);
    }

    // Unmaps and maps the window: the frame drawn for it, which must be this one.
    [[nodiscard]] Image redraw(const Image& expected, Here here = Here())
    {
        return frameAfter([&] { desktop->unmapAndMap(window); }, expected, "remap", mainMenu, here);
    }

    // Covers and uncovers the window: the frame drawn for it, which must be this one.
    [[nodiscard]] Image uncover(const Image& expected, Here here = Here())
    {
        return frameAfter([&] { desktop->coverAndUncover(window); }, expected, "uncover", mainMenu, here);
    }

    // Resizes the window: the frame drawn for it, which must be the menu at that size.
    [[nodiscard]] Image resizeTo(int width, int height, Here here = Here())
    {
        return frameAfter([&] { desktop->resize(window, width, height); },
                          expectedFrame(mainMenu, width, height, glyphs),
                          "resize-to-" + std::to_string(width) + "x" + std::to_string(height), mainMenu, here);
    }

    // Closes the window as a window manager does; the window must then go and
    // the program leave quietly with status 0, having printed and written
    // nothing. Returns how long it took to end, or for a sanitized program
    // for its window to go (closeTimedTo).
    milliseconds closeAndExpectCleanExit(Here here = Here())
    {
        ended = true;
        const auto closed = Clock::now();
        desktop->close(window);
        const bool gone = desktop->waitForWindowGone(window, launcher.exitTimeout);
        const auto windowGone = std::chrono::duration_cast<milliseconds>(Clock::now() - closed);
        const auto status = program->waitExit(launcher.exitTimeout);
        const auto exited = std::chrono::duration_cast<milliseconds>(Clock::now() - closed);
        if (!gone && status) {
            ADD_FAILURE_AT(here.file, here.line) << "the program ended, but its window stayed on the X server";
        }
        if (!status) {
            ADD_FAILURE_AT(here.file, here.line) << "still running " << launcher.exitTimeout.count()
                                                 << " ms after its window was closed; " << floorsClose();
        } else if (!exitedWith0(*status)) {
            ADD_FAILURE_AT(here.file, here.line) << program->describe();
        }
        if (!program->output().empty()) {
            ADD_FAILURE_AT(here.file, here.line) << "the program must print nothing; it printed:\n"
                                                 << program->output();
        }
        if (!program->filesCreated().empty()) {
            ADD_FAILURE_AT(here.file, here.line) << "created " << program->filesCreated().front();
        }
        return launcher.timedToExit ? exited : windowGone;
    }

    // What closeAndExpectCleanExit's time is to, for a missed limit's message.
    std::string closeTimedTo() const
    {
        return launcher.timedToExit ? "exit"
                                    : "its window's end on the X server (the sanitized process then ends "
                                      "within its hang limit)";
    }

    // How long the floor takes to close on the test's display server now
    // (floorsEnd), for the message of a missed time limit.
    std::string floorsClose()
    {
        display();
        return floorsEnd(*server, false);
    }

    // Every test that opened the window ends like a desktop session: the
    // window is closed, unless the test has ended the program itself. Then
    // the X errors of the test's last requests fail it.
    void TearDown() override
    {
        if (program && window != 0 && !ended) {
            if (program->running()) {
                closeAndExpectCleanExit();
            } else {
                ADD_FAILURE() << "the program ended before its window was closed: " << program->describe();
            }
        }
        if (desktop) {
            sync();
        }
    }

    // The program, its window's title, what its environment holds besides
    // DISPLAY, and how it is started, with the waits it needs.
    std::string binary = GAME_MENU_BINARY;
    std::string title = menu::windowTitle;
    std::vector<std::string> environment;
    Launcher launcher;

    std::unique_ptr<DisplayServer> server;  // set by a test that runs on another than Xvfb
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Process> program;
    std::map<std::string, Glyphs> glyphs;                                // the menu's
    std::map<std::string, std::map<std::string, Glyphs>> screensGlyphs;  // by screen name
    Window window = 0;
    Image remapped;      // the frame start() saw after remapping the window
    bool ended = false;  // the program has been closed, or ended by the test
};

}  // namespace menu
