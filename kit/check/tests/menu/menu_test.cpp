// In-process tests of the screen selector: main.cpp compiled into this test
// with its entry point renamed, calling mouse and display directly in a real
// freeglut window on a private X server.
// Before the X11 headers, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include "font_reference.h"
#include "harness.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

extern int currentScreen;
void display();
void mouse(int button, int state, int x, int y);

using namespace harness;

namespace {

// Read before any test runs: the value the program starts with.
const int screenAtStart = currentScreen;

int redisplays = 0;

void countRedisplays()
{
    ++redisplays;
}

// Runs the toolkit's loop until the window has been drawn once more.
bool pumpUntilRedisplayed(milliseconds timeout = defaultTimeout)
{
    const int before = redisplays;
    const Deadline until(timeout);
    while (redisplays == before && !until.expired()) {
        glutMainLoopEvent();
    }
    return redisplays != before;
}

class Selector : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = chosenDisplayServer().start();
        initFreeglut(server->display());
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
        glutInitWindowSize(640, 480);
        glutInitWindowPosition(0, 0);
        glutCreateWindow("selector test");
        glutDisplayFunc(countRedisplays);
        ASSERT_TRUE(pumpUntilRedisplayed()) << "the test window was never shown";
        desktop = std::make_unique<Desktop>(server->display());
    }

    static void TearDownTestSuite()
    {
        desktop.reset();
        glutExit();
        server.reset();
    }

    void SetUp() override { currentScreen = 0; }

    // Fills the front buffer (what the window shows) and the back buffer with
    // two different colours.
    static void paintBuffers(std::uint32_t front, std::uint32_t back)
    {
        for (const std::uint32_t colour : {front, back}) {
            glClearColor(static_cast<float>(colour >> 16) / 255, static_cast<float>((colour >> 8) & 0xff) / 255,
                         static_cast<float>(colour & 0xff) / 255, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            if (colour == front) {
                glutSwapBuffers();
            }
        }
        glFinish();
    }

    static Image backBuffer()
    {
        Image image(640, 480);
        std::vector<unsigned char> rgb(size_t{640} * 480 * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(479 - y) * 640 + x) * 3];
                image.at(x, y) = static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
            }
        }
        return image;
    }

    static Image window()
    {
        // Make sure the server has everything the GL connection sent.
        XSync(glXGetCurrentDisplay(), False);
        return desktop->capture(glXGetCurrentDrawable());
    }

    static std::unique_ptr<DisplayServer> server;
    static std::unique_ptr<Desktop> desktop;
};

std::unique_ptr<DisplayServer> Selector::server;
std::unique_ptr<Desktop> Selector::desktop;

struct Click {
    int button;
    int state;
    int x;
    int y;
    int before;
    int after;
};

// A failing case names its event, not the row's bytes.
void PrintTo(const Click& click, std::ostream* out)
{
    *out << "button " << click.button << ", state " << click.state << " at " << click.x << "," << click.y
         << " on screen " << click.before;
}

std::string number(long n)
{
    return n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
}

std::string clickName(const ::testing::TestParamInfo<Click>& info)
{
    const Click& c = info.param;
    const char* buttons[] = {"left", "middle", "right", "button3"};
    return std::string(buttons[c.button]) + (c.state == GLUT_DOWN ? "_press" : "_release") + "_x" + number(c.x) + "_y" +
           number(c.y) + "_on" + number(c.before) + "_" + std::to_string(info.index);
}

class MouseHandler : public Selector, public ::testing::WithParamInterface<Click> {};

TEST_P(MouseHandler, LeavesTheMenuOnlyForALeftPressBelowY300AndAlwaysAsksForARedraw)
{
    const Click& c = GetParam();
    currentScreen = c.before;
    mouse(c.button, c.state, c.x, c.y);
    EXPECT_EQ(currentScreen, c.after);
    EXPECT_TRUE(pumpUntilRedisplayed()) << "mouse did not ask for a redisplay";
}

INSTANTIATE_TEST_SUITE_P(
    Events, MouseHandler,
    ::testing::Values(
        // The press that leaves the menu, at and around the y = 300 boundary.
        Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 301, 0, 1}, Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 300, 0, 0},
        Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 299, 0, 0}, Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 479, 0, 1},
        Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, INT_MAX, 0, 1}, Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, -1, 0, 0},
        // x is not looked at.
        Click{GLUT_LEFT_BUTTON, GLUT_DOWN, -5000, 400, 0, 1}, Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 5000, 400, 0, 1},
        // Releases and other buttons do nothing.
        Click{GLUT_LEFT_BUTTON, GLUT_UP, 320, 400, 0, 0}, Click{GLUT_MIDDLE_BUTTON, GLUT_DOWN, 320, 400, 0, 0},
        Click{GLUT_RIGHT_BUTTON, GLUT_DOWN, 320, 400, 0, 0}, Click{3, GLUT_DOWN, 320, 400, 0, 0},
        // Once off the menu, nothing changes the screen again.
        Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 400, 1, 1}, Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 100, 1, 1},
        Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 400, 2, 2}, Click{GLUT_LEFT_BUTTON, GLUT_DOWN, 320, 400, -1, -1}),
    clickName);

TEST(Screen, StartsOnTheMenu)
{
    EXPECT_EQ(screenAtStart, 0);
}

// Why a buffer that display must leave alone holds other pixels: it holds
// the menu's black and white (display drew), the other buffer's colour
// (display swapped), or other colours, which display does not draw: the
// driver reads or shows colours wrongly, a channel swapped for one, as
// s390x's Mesa under qemu does.
std::string cause(const Image& seen, std::uint32_t otherBuffer, const std::string& drew, const std::string& swapped)
{
    if (!swapped.empty() && seen == Image(seen.width, seen.height, otherBuffer)) {
        return "display " + swapped;
    }
    if (std::all_of(seen.pixels.begin(), seen.pixels.end(),
                    [](std::uint32_t p) { return p == 0x000000 || p == 0xffffff; })) {
        return "display " + drew;
    }
    return "the buffer holds colours that neither display nor the test drew: the OpenGL driver reads or shows "
           "colours wrongly (a colour channel swapped?)";
}

TEST(OffTheMenuCause, NamesWhatTheBufferShows)
{
    Image menuLike(640, 480, 0x000000);
    menuLike.at(10, 10) = 0xffffff;
    // Some of the menu's colours among others are not the menu.
    Image mixed(640, 480, 0x0000ff);
    mixed.at(10, 10) = 0xffffff;
    mixed.at(20, 20) = 0x000000;
    const struct {
        Image seen;
        const char* cause;
    } cases[] = {
        {Image(640, 480, 0xff0000), "display swapped buffers"},
        {menuLike, "display drew and swapped buffers"},
        // The back buffer's red, shown with red and blue swapped.
        {Image(640, 480, 0x0000ff), "the OpenGL driver reads or shows colours wrongly"},
        {mixed, "the OpenGL driver reads or shows colours wrongly"},
    };
    for (const auto& c : cases) {
        const std::string told = cause(c.seen, 0xff0000, "drew and swapped buffers", "swapped buffers");
        EXPECT_NE(told.find(c.cause), std::string::npos) << "expected \"" << c.cause << "\", told \"" << told << "\"";
    }
}

class OffTheMenu : public Selector, public ::testing::WithParamInterface<int> {};

TEST_P(OffTheMenu, DisplayNeitherClearsNorDrawsNorSwaps)
{
    paintBuffers(0x00ff00, 0xff0000);
    currentScreen = GetParam();
    display();
    glFinish();
    const Image back = backBuffer();
    if (const auto m = compareFrames(Image(640, 480, 0xff0000), back, "off-menu-back-buffer")) {
        ADD_FAILURE() << cause(back, 0x00ff00, "drew into the back buffer", "") << ":\n" << *m;
    }
    const Image shown = window();
    if (const auto m = compareFrames(Image(640, 480, 0x00ff00), shown, "off-menu-window")) {
        ADD_FAILURE() << cause(shown, 0xff0000, "drew and swapped buffers", "swapped buffers") << ":\n" << *m;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, OffTheMenu, ::testing::Values(1, 2, -1, INT_MIN),
                         [](const auto& info) { return number(info.param); });

TEST_F(Selector, DisplayOnTheMenuDrawsAndSwaps)
{
    // The counterpart of the cases above: the same checks see a drawn frame.
    paintBuffers(0x00ff00, 0xff0000);
    display();
    const Image shown = window();
    long white = 0;
    long black = 0;
    for (const std::uint32_t p : shown.pixels) {
        white += p == 0xffffff;
        black += p == 0x000000;
    }
    EXPECT_GT(white, 0);
    EXPECT_EQ(white + black, 640L * 480) << "the menu frame has pixels neither black nor white";
}

}  // namespace
