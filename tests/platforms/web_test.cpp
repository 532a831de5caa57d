// The web build (script/web) in headless Chromium, as the menu on one more
// platform: at each size the page's frame is the menu's expected frame, the
// one the native window shows at that size, and at devicePixelRatio 2 that
// frame in 2x2 blocks. (tests/platforms/web_page.py checks the page's title and that it
// stays idle.) The page is loaded from its file, which holds all it runs.
#include "menu_fixture.h"
#include "tests_settings.h"
#include "web_screenshot.h"

#include <ostream>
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

}  // namespace
