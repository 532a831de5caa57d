// The web build (script/web) in headless Chromium, as the menu on one more
// platform: at each size the page's frame is the menu's expected frame, the
// one the native window shows at that size, and at devicePixelRatio 2 that
// frame in 2x2 blocks. (kit/check/tests/platforms/web_page.py checks the page's title and that it
// stays idle.) The page is loaded from its file, which holds all it runs.
// Then the layer's contracts (web_contracts.h): a program of them, native
// and on the web, must draw the same frame, each contract's box named where
// it differs.
#include "firefox.h"
#include "menu_fixture.h"
#include "tests_settings.h"
#include "web_contracts.h"
#include "web_screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace {

using namespace menu;

const std::string pageUrl = "file://" + std::string(WEB_PAGE);

class WebPage : public Menu, public ::testing::WithParamInterface<TriedSize> {};

TEST_P(WebPage, ShowsTheMenusFrameAtThePagesSize)
{
    const TriedSize& page = GetParam();
    const std::string size = std::to_string(page.width) + "x" + std::to_string(page.height);
    const Image seen = webScreenshot(LIB_SH, pageUrl, page.width, page.height, 1);
    expectScreenFrame(mainMenu, expectedFrame(mainMenu, page.width, page.height), seen, "the web page at " + size);
}

// Firefox keeps its windows at least some 450 pixels wide, so the smallest
// of the web sizes is not tried in it; its own first size is.
class FirefoxPage : public Menu, public ::testing::WithParamInterface<TriedSize> {};

TEST_P(FirefoxPage, ShowsTheMenusFrameInFirefox)
{
    const TriedSize& page = GetParam();
    const std::string size = std::to_string(page.width) + "x" + std::to_string(page.height);
    Firefox firefox(pageUrl, page.width, page.height);
    const Window window = firefox.window(project::title, page.width, page.height);
    const Image expected = expectedFrame(mainMenu, page.width, page.height);
    const Image seen = firefox.desktop().waitForFrameThat(
        window, [&](const Image& frame) { return frame == expected; }, milliseconds(30000), milliseconds(2000));
    expectScreenFrame(mainMenu, expected, seen, "the web page in Firefox at " + size);
}

// Titled with the game's title, it draws nothing after its first frame.
TEST_F(Menu, WebPageInFirefoxIsTitledAndStaysIdle)
{
    Firefox firefox(pageUrl, canvasWidth, canvasHeight);
    const Window window = firefox.window(project::title, canvasWidth, canvasHeight);
    EXPECT_EQ(firefox.desktop().title(window), Firefox::titleOf(project::title));
    const Image expected = expectedFrame(mainMenu, canvasWidth, canvasHeight);
    (void)firefox.desktop().waitForFrameThat(
        window, [&](const Image& frame) { return frame == expected; }, milliseconds(30000), milliseconds(2000));
    // Firefox's compositor may present the frame more than once as the
    // window settles; then nothing more comes: no animation loop.
    EXPECT_TRUE(firefox.desktop().waitForNoFrame(milliseconds(3000), milliseconds(15000)))
        << "the page in Firefox is still drawing 15 s after its first frame";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FirefoxPage, ::testing::ValuesIn([] {
        std::vector<TriedSize> sizes = {{"first", canvasWidth, canvasHeight}, {"firefoxs_own", 576, 432}};
        for (const TriedSize& size : triedSizesNamed({"double", "past_half"})) {
            sizes.push_back(size);
        }
        return sizes;
    }()),
    [](const auto& info) { return std::string(info.param.name); });

// The native window's first size, twice it, one that is no whole multiple,
// and one so small that the labels are clipped.
INSTANTIATE_TEST_SUITE_P(Sizes, WebPage, ::testing::ValuesIn([] {
                             std::vector<TriedSize> sizes = {{"first", canvasWidth, canvasHeight}};
                             for (const TriedSize& size : triedSizesNamed({"double", "past_half", "overlapping"})) {
                                 sizes.push_back(size);
                             }
                             return sizes;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });

// On a screen of two device pixels to a CSS pixel, each canvas pixel is a
// crisp 2x2 block of the menu's frame at 640x480, not a blur.
TEST_F(Menu, WebPageAtDevicePixelRatio2ShowsEachPixelAsA2x2Block)
{
    const Image seen = webScreenshot(LIB_SH, pageUrl, 640, 480, 2);
    const Image frame = expectedFrame(mainMenu, 640, 480);
    Image expected(1280, 960);
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 1280; ++x) {
            expected.at(x, y) = frame.at(x / 2, y / 2);
        }
    }
    if (const auto difference = compareFrames(expected, seen, "web-page-at-device-pixel-ratio-2")) {
        ADD_FAILURE() << "the page at devicePixelRatio 2 is not the menu's frame in 2x2 blocks:\n" << *difference;
    }
}

// A screen a player has: the page's size in CSS pixels, its device pixels
// to one, and whether it is a phone's (the viewport its meta tag sets, touch).
struct Screen {
    const char* name;
    int width;
    int height;
    double scale;
    bool mobile;
    bool iframe = false;  // in an iframe of its size in a jam page
};

// A failure names the screen by its name.
void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

class WebScreen : public Menu, public ::testing::WithParamInterface<Screen> {};

// Opened at its size, at any devicePixelRatio, the page is the native frame
// of its canvas drawn in square blocks of the ratio's whole part: at 1.5 the
// native frame of 1.5 times its CSS size, a canvas pixel a device pixel; at
// 2.5 that of 1.25 times it in 2x2 blocks. So every stroke of a glyph is as
// wide as at 1 times a whole number, and only the menu's colours appear.
TEST_P(WebScreen, ShowsTheNativeFrameInWholeBlocksOfTheDevicePixelRatio)
{
    const Screen& screen = GetParam();
    const int block = std::max(1, static_cast<int>(std::floor(screen.scale)));
    const int canvasWidth = static_cast<int>(std::floor(screen.width * screen.scale / block));
    const int canvasHeight = static_cast<int>(std::floor(screen.height * screen.scale / block));
    std::ostringstream what;
    what << "the web page at " << screen.width << "x" << screen.height << ", devicePixelRatio " << screen.scale
         << (screen.mobile ? " on a phone" : "") << (screen.iframe ? ", in an iframe" : "");
    const Image seen = webPageFrame(WEB_PAGE_PY, LIB_SH, pageUrl, screen.width, screen.height, screen.scale,
                                    screen.mobile, screen.iframe);
    ASSERT_EQ(seen.width, static_cast<int>(std::lround(screen.width * screen.scale))) << what.str();
    ASSERT_EQ(seen.height, static_cast<int>(std::lround(screen.height * screen.scale))) << what.str();
    // Beyond the canvas's last whole block, the page's black.
    const Image frame = expectedFrame(mainMenu, canvasWidth, canvasHeight);
    Image expected(seen.width, seen.height);
    for (int y = 0; y < canvasHeight * block && y < seen.height; ++y) {
        for (int x = 0; x < canvasWidth * block && x < seen.width; ++x) {
            expected.at(x, y) = frame.at(x / block, y / block);
        }
    }
    if (const auto difference = compareFrames(expected, seen, std::string("web-screen-") + screen.name)) {
        ADD_FAILURE() << what.str() << " is not the native " << canvasWidth << "x" << canvasHeight << " frame in "
                      << block << "x" << block << " blocks:\n"
                      << *difference;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WebScreen,
    ::testing::Values(Screen{"ratio_1", 640, 480, 1, false}, Screen{"ratio_1_25", 640, 480, 1.25, false},
                      Screen{"ratio_1_5", 640, 480, 1.5, false}, Screen{"ratio_1_75", 640, 480, 1.75, false},
                      Screen{"ratio_2", 640, 480, 2, false}, Screen{"ratio_2_5", 640, 480, 2.5, false},
                      Screen{"ratio_3", 640, 480, 3, false}, Screen{"odd_size_at_1_5", 701, 523, 1.5, false},
                      Screen{"phone_390x844_ratio_3", 390, 844, 3, true},
                      Screen{"phone_360x800_ratio_2", 360, 800, 2, true},
                      Screen{"phone_390x844_ratio_3_in_an_iframe", 390, 844, 3, true, true},
                      Screen{"phone_360x800_ratio_2_in_an_iframe", 360, 800, 2, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Every contract of the layer, drawn by the same program natively and on
// the web: the web frame must be the native one in every box.
TEST_F(Menu, WebLayerDrawsEachContractAsNativeOpenGLDoes)
{
    binary = WEB_CONTRACTS_PROGRAM;
    title = "web contracts";
    launch();
    window = waitForWindowOf(*desktop, *program, title, std::max(launcher.startTimeout, server->firstWindowTimeout()));
    desktop->watch(window);
    if (!server->placesWindows()) {
        desktop->move(window, 0, 0);
    }
    const Image native = desktop->waitForFrameThat(
        window, [](const Image& frame) { return harness::anyLit(frame); }, launcher.frameTimeout, launcher.quietGap);
    const Image web = webScreenshot(LIB_SH, "file://" + std::string(WEB_CONTRACTS_PAGE), 640, 480, 1);
    ASSERT_EQ(native.width, web.width);
    ASSERT_EQ(native.height, web.height);
    std::ostringstream says;
    for (const contracts::Contract& contract : contracts::all) {
        // The box in the frame's rows, counted from the top.
        int count = 0;
        int left = native.width;
        int right = -1;
        int top = native.height;
        int bottom = -1;
        for (int y = native.height - contract.top; y < native.height - contract.bottom; ++y) {
            for (int x = contract.left; x < contract.right; ++x) {
                if (native.at(x, y) != web.at(x, y)) {
                    ++count;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (count > 0) {
            says << contract.name << ": " << count << " pixels differ, within x " << left << "-" << right << ", y "
                 << top << "-" << bottom << " (from the top)\n";
        }
    }
    if (const auto difference = harness::compareFrames(native, web, "web-layer-contracts")) {
        ADD_FAILURE() << "the web page's frame is not the native one (expected: native, seen: web):\n"
                      << says.str() << *difference;
    }
}

}  // namespace
