// Input a game connects, on the web, in a jam page's iframe: the page of a
// game that has connected its mouse and its keyboard as docs/changing.md
// says (kit/check/tests/platforms/input_page.sh builds it) takes the keys that follow
// a click into it, in Firefox ESR. (web_page.py's "iframe focus" checks the
// same in Chromium.)
#include "firefox.h"
#include "menu_fixture.h"
#include "tests_settings.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

using namespace menu;

// TEXT as a URL's query holds it: every byte but the unreserved ones as %XX.
std::string queryValue(const std::string& text)
{
    std::string encoded;
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 || std::string("-._~").find(static_cast<char>(c)) != std::string::npos) {
            encoded += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            encoded += escaped;
        }
    }
    return encoded;
}

TEST_F(Menu, WebPageInAnIframeInFirefoxTakesTheKeysAfterAClick)
{
    // The tests' jam page, the game's page in an iframe of 640x480.
    Firefox firefox("file://" + std::string(WEB_JAM_PAGE) +
                        "?page=" + queryValue("file://" + std::string(WEB_INPUT_PAGE)) + "&width=640&height=480",
                    canvasWidth, canvasHeight);
    const Window window = firefox.window("A jam page", canvasWidth, canvasHeight);
    const Image expected = expectedFrame(mainMenu, canvasWidth, canvasHeight);
    const Image first = firefox.desktop().waitForFrameThat(
        window, [&](const Image& frame) { return frame == expected; }, milliseconds(30000), milliseconds(2000));
    ASSERT_EQ(first, expected) << "the game's page in the iframe never showed the menu";
    ASSERT_TRUE(firefox.desktop().waitForNoFrame(milliseconds(1000), milliseconds(15000)));
    // A click above the entries, which the game's mouse function takes, then Escape.
    firefox.desktop().click(Button1, 320, 100);
    ASSERT_TRUE(firefox.desktop().waitForNoFrame(milliseconds(1000), milliseconds(15000)));
    firefox.desktop().forgetFrames();
    firefox.desktop().key("Escape");
    EXPECT_TRUE(firefox.desktop().waitForFrame(milliseconds(5000)))
        << "Escape after a click into the iframe drew nothing: the game did not get the key";
}

}  // namespace
