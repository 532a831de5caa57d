// The benchmark's web runs: the web floor does the web build's job (in
// headless Chromium its frame is the menu's expected frame at 640x480, pixel
// for pixel), the driver times its first frame, and a page that draws
// nothing fails the run, naming the page, within the driver's deadline.
#include "bench_settings.h"
#include "menu_fixture.h"
#include "runs.h"
#include "web_screenshot.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace menu;
namespace fs = std::filesystem;

TEST_F(Menu, TheWebFloorDrawsTheMenusFrame)
{
    expectScreenFrame(mainMenu, expectedFrame(mainMenu, 640, 480),
                      webScreenshot(BENCH_LIB_SH, std::string("file://") + BENCH_WEB_FLOOR, 640, 480, 1),
                      "the web floor at 640x480");
}

TEST(WebRuns, TimeTheFloorsFirstFrameAndNameAPageThatDrawsNothing)
{
    const fs::path blank = fs::temp_directory_path() / ("web-runs-blank-" + std::to_string(getpid()) + ".html");
    std::ofstream(blank) << "<!doctype html><title>Blank</title><canvas></canvas>\n";
    bench::WebRuns web(BENCH_WEB_DRIVER, BENCH_LIB_SH);
    const double ms = web.firstFrameMs(BENCH_WEB_FLOOR);
    EXPECT_GT(ms, 0);
    EXPECT_LT(ms, 10000);
    try {
        web.firstFrameMs(blank.string());
        ADD_FAILURE() << "a page that draws nothing was given a first frame";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(blank.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("lit no pixel within 10 s"), std::string::npos) << e.what();
    }
    // The browser goes on to the next page after one that failed.
    EXPECT_GT(web.firstFrameMs(BENCH_WEB_FLOOR), 0);
    fs::remove(blank);
}

}  // namespace
