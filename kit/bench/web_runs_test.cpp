// The benchmark's web runs: the web floor does the web build's job (in
// headless Chromium its frame is the menu's expected frame at 640x480, pixel
// for pixel), the driver times its first frame, and a page that draws
// nothing fails the run, naming the page, within the driver's deadline; each
// page comes after a blank one, so that none is charged the unload of the
// page before; and the pages compared draw into WebGL contexts of the same
// attributes, the floor's the menu page's; in each engine, Chromium and
// Firefox ESR.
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

// Each engine the web runs time the page in.
class WebRuns : public ::testing::TestWithParam<std::string> {};

TEST_P(WebRuns, TimeTheFloorsFirstFrameAndNameAPageThatDrawsNothing)
{
    const fs::path blank = fs::temp_directory_path() / ("web-runs-blank-" + std::to_string(getpid()) + ".html");
    std::ofstream(blank) << "<!doctype html><title>Blank</title><canvas></canvas>\n";
    bench::WebRuns web(BENCH_WEB_DRIVER, BENCH_LIB_SH, GetParam());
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

// A page of this body, in a file of its own for the test.
fs::path pageOf(const std::string& name, const std::string& body)
{
    fs::path page = fs::temp_directory_path() / ("web-runs-" + name + "-" + std::to_string(getpid()) + ".html");
    std::ofstream(page) << "<!doctype html><title>" << name << "</title><canvas width=\"8\" height=\"8\"></canvas>\n"
                        << body << "\n";
    return page;
}

TEST_P(WebRuns, EachPageComesAfterABlankOne)
{
    // Lit only when its navigation unloaded no page before it.
    const fs::path afterBlank = pageOf("after-blank", R"(<script>
requestAnimationFrame(() => {
  const gl = document.querySelector("canvas").getContext("webgl", { alpha: false, antialias: false, depth: false });
  if (performance.getEntriesByType("navigation")[0].unloadEventStart === 0) gl.clearColor(1, 1, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
});
</script>)");
    bench::WebRuns web(BENCH_WEB_DRIVER, BENCH_LIB_SH, GetParam());
    for (int run = 1; run <= 2; ++run) {
        EXPECT_NO_THROW(web.firstFrameMs(afterBlank.string())) << "run " << run << " unloaded the page before it";
    }
    fs::remove(afterBlank);
}

TEST_P(WebRuns, ComparePagesOnlyOfOneContextsAttributes)
{
    {
        bench::WebRuns web(BENCH_WEB_DRIVER, BENCH_LIB_SH, GetParam());
        EXPECT_NO_THROW(web.firstFrameMs(BENCH_WEB_FLOOR));
        EXPECT_NO_THROW(web.firstFrameMs(BENCH_WEB_PAGE)) << "the web floor's context is not the menu page's";
    }
    // The floor, and a page whose canvas has the default's alpha.
    const fs::path alpha = pageOf("alpha", R"(<script>
requestAnimationFrame(() => {
  const gl = document.querySelector("canvas").getContext("webgl", { antialias: false, depth: false });
  gl.clearColor(1, 1, 1, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
});
</script>)");
    bench::WebRuns web(BENCH_WEB_DRIVER, BENCH_LIB_SH, GetParam());
    (void)web.firstFrameMs(BENCH_WEB_FLOOR);
    try {
        web.firstFrameMs(alpha.string());
        ADD_FAILURE() << "a page of another context's attributes was compared with the floor";
    } catch (const std::runtime_error& e) {
        const std::string said = e.what();
        EXPECT_NE(said.find(alpha.string() + " drew into a WebGL context of {\"alpha\": true"), std::string::npos)
            << said;
        EXPECT_NE(said.find(std::string(BENCH_WEB_FLOOR) + " drew into one of {\"alpha\": false"), std::string::npos)
            << said;
    }
    fs::remove(alpha);
}

INSTANTIATE_TEST_SUITE_P(Engines, WebRuns, ::testing::Values("chromium", "firefox"),
                         [](const auto& info) { return info.param; });

}  // namespace
