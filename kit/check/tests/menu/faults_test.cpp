// Faults around the program: the X server going away under it, a storm of
// resizes and a thousand redraws. (Bad command lines are in the command-line
// table of e2e_test.cpp.)
#include "menu_fixture.h"

#include <sys/wait.h>

#include <iostream>

namespace {

using namespace menu;

// How long the floor takes to end when its own X server is killed (floorsEnd).
std::string floorsEndOnItsLostServer()
{
    const auto lost = chosenDisplayServer().start();
    return floorsEnd(*lost, true);
}

TEST_F(Menu, EndsPromptlyWhenTheXServerGoesAway)
{
    start();
    // Only the program may notice: the harness lets go of the server first.
    const std::string display = server->display();
    desktop.reset();
    server->kill();
    ended = true;
    // Waited for past the limit, so that a miss says how long it took.
    const auto lost = Clock::now();
    const auto status = program->waitExit(launcher.exitTimeout);
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - lost);
    ASSERT_TRUE(status) << "still running " << launcher.exitTimeout.count() << " ms after the X server went away; "
                        << floorsEndOnItsLostServer();
    // A sanitized program's end waits for LeakSanitizer: timed only by the hang limit.
    if (launcher.timedToExit) {
        EXPECT_LT(took.count(), exitLimit.count())
            << "ms from the X server's end to the program's; " << floorsEndOnItsLostServer();
    }
    EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0) << "a lost display reported as success";
    EXPECT_NE(program->stderrText().find("X connection to " + display + " broken"), std::string::npos)
        << "stderr does not name the lost connection:\n"
        << program->stderrText();
}

#ifndef HARNESS_SANITIZED
constexpr bool memoryIsMeasurable = true;
#else
// A sanitizer's quarantine holds on to freed memory: resident size says nothing there.
constexpr bool memoryIsMeasurable = false;
#endif

TEST_F(Menu, SettlesOnTheRightFrameAfterAStormOf500Resizes)
{
    start();
    // Measured at the final size, since a larger window needs larger buffers.
    const Image beforeStorm = resizeTo(960, 720);
    const long before = program->residentKiB();
    for (int i = 0; i < 500; ++i) {
        XResizeWindow(desktop->display(), window, 200 + (i * 37) % 1200, 100 + (i * 53) % 900);
    }
    sync();
    expectScreenFrame(mainMenu, beforeStorm, resizeTo(960, 720), "after-storm");
    const long grown = program->residentKiB() - before;
    std::cout << "resident memory over the storm: " << before << " KiB, then " << before + grown << " KiB\n";
    if (memoryIsMeasurable) {
        EXPECT_LT(grown, 1024) << "KiB of resident memory gained over the storm";
    }
}

TEST_F(Menu, AThousandRedrawsGiveIdenticalFramesInFlatMemory)
{
    start();
    // The first hundred let the driver's caches and the allocator settle.
    long settledKiB = 0;
    for (int i = 0; i < 1000; ++i) {
        if (i == 100) {
            settledKiB = program->residentKiB();
        }
        if (redraw(remapped) != remapped) {
            break;  // redraw has reported it
        }
    }
    const long grown = program->residentKiB() - settledKiB;
    std::cout << "resident memory over 900 redraws: " << settledKiB << " KiB, then " << settledKiB + grown << " KiB\n";
    if (memoryIsMeasurable) {
        EXPECT_LE(grown, 64) << "KiB of resident memory gained over 900 redraws";
    }
}

}  // namespace
