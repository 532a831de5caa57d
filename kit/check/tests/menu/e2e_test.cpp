// End-to-end tests: the built program in a private X server, looked at
// and handled the way a desktop does.
#include "menu_fixture.h"

#include <GL/glx.h>
#include <X11/Xutil.h>
#include <sys/wait.h>

namespace {

using namespace menu;

TEST_F(Menu, OpensOneDoubleBufferedRgbaWindowOf640x480TitledAsTheIdentitySays)
{
    start();

    EXPECT_EQ(desktop->waitForWindows(title).size(), 1U);
    const XWindowAttributes a = desktop->attributes(window);
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);

    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(a.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(desktop->display(), VisualIDMask, &wanted, &count);
    ASSERT_NE(info, nullptr);
    int doubleBuffer = 0;
    int rgba = 0;
    int red = 0;
    glXGetConfig(desktop->display(), info, GLX_DOUBLEBUFFER, &doubleBuffer);
    glXGetConfig(desktop->display(), info, GLX_RGBA, &rgba);
    glXGetConfig(desktop->display(), info, GLX_RED_SIZE, &red);
    XFree(info);
    EXPECT_TRUE(doubleBuffer) << "visual 0x" << std::hex << wanted.visualid << " is single-buffered";
    EXPECT_TRUE(rgba) << "visual 0x" << std::hex << wanted.visualid << " is colour-indexed";
    EXPECT_GE(red, 8);
}

TEST_F(Menu, FirstFrameShowsTheThreeLabelsWhiteOnBlackOneUnitAPixel)
{
    start();
    // "New Game" above "Load Game" above "Options", on one left edge.
    expectTheMenuAt640x480("first-frame");
}

// The pixels of a box of a frame.
Image crop(const Image& frame, const Box& box)
{
    Image part(box.right - box.left + 1, box.bottom - box.top + 1);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
            part.at(x, y) = frame.at(box.left + x, box.top + y);
        }
    }
    return part;
}

// Window sizes; the labels' placements at each come from the stretch rule.
class MenuResized : public Menu, public ::testing::WithParamInterface<TriedSize> {};

TEST_P(MenuResized, StretchesTheLayoutWhileGlyphsKeepTheirSize)
{
    const TriedSize& size = GetParam();
    start();

    // resizeTo fails unless the window settles on the menu laid out for this size.
    const Image frame = resizeTo(size.width, size.height);
    // Where the labels stand apart, each label's box holds the same glyphs as at 640x480.
    std::vector<Box> boxes(mainMenu.labels.size());
    std::transform(mainMenu.labels.begin(), mainMenu.labels.end(), boxes.begin(),
                   [&](const Label& label) { return boxOf(mainMenu, label, size.width, size.height); });
    for (size_t i = 0; i < mainMenu.labels.size(); ++i) {
        const Box& box = boxes[i];
        const bool apart = std::none_of(boxes.begin(), boxes.end(), [&](const Box& other) {
            return &other != &box && other.left <= box.right && box.left <= other.right && other.top <= box.bottom &&
                   box.top <= other.bottom;
        });
        const Box first = boxOf(mainMenu, mainMenu.labels[i], 640, 480);
        if (apart && box.right - box.left == first.right - first.left &&
            box.bottom - box.top == first.bottom - first.top) {
            expectFrame(crop(remapped, first), crop(frame, box),
                        std::string(size.name) + "-label-" + mainMenu.labels[i].text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuResized, ::testing::ValuesIn(triedSizes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, ResizingBackRestoresTheFirstFrame)
{
    start();
    std::vector<Image> frames;
    frames.push_back(resizeTo(1280, 960));
    frames.push_back(resizeTo(320, 48));
    frames.push_back(resizeTo(640, 480));
    expectScreenFrame(mainMenu, remapped, frames.back(), "back-to-640x480");
}

TEST_F(Menu, EveryRedrawAtOneSizeGivesTheSameFrame)
{
    start();
    // Stops at the first frame that differs: the rest would say no more.
    for (int i = 0; i < 10; ++i) {
        if (redraw(remapped) != remapped || uncover(remapped) != remapped) {
            break;
        }
    }
}

// A command line and what it must lead to: the menu at 640x480 as usual, or
// an end by itself, non-zero, with the toolkit's message naming the problem;
// never a crash, a hang or a file left behind.
struct CommandLine {
    const char* name;               // read by the test's name generator, which cppcheck does not follow
    std::vector<std::string> args;  // "$DISPLAY" stands for the test's display
    bool displayVariable;
    const char* stderrSays;  // the toolkit's message when the program cannot start; showsTheMenu: it starts
};

void PrintTo(const CommandLine& line, std::ostream* out)
{
    *out << line.name;
}
constexpr const char* showsTheMenu = nullptr;

std::vector<CommandLine> commandLines()
{
    std::vector<std::string> many;
    many.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        many.push_back(std::to_string(i));
    }
    return {
        // Toolkit options are taken; a size among them does not take effect.
        {"geometry_size", {"-geometry", "200x100"}, true, showsTheMenu},
        {"geometry_size_and_place", {"-geometry", "1024x768+30+40"}, true, showsTheMenu},
        {"geometry_garbage", {"-geometry", "x!@#garbage"}, true, showsTheMenu},
        {"geometry_huge_size_negative_position", {"-geometry", "100000x100000-50-50"}, true, showsTheMenu},
        {"display_option", {"-display", "$DISPLAY"}, false, showsTheMenu},
        {"iconic", {"-iconic"}, true, showsTheMenu},
        {"direct", {"-direct"}, true, showsTheMenu},
        {"gldebug", {"-gldebug"}, true, showsTheMenu},
        {"sync", {"-sync"}, true, showsTheMenu},
        // Everything else is ignored, however odd.
        {"unknown_words", {"new", "game", "--level=3", "-x", "", "--"}, true, showsTheMenu},
        {"argument_of_100000_bytes", {std::string(100000, 'a')}, true, showsTheMenu},
        {"invalid_utf8", {"\xff\xfe\xc3\x28", "-\xc0\xaf"}, true, showsTheMenu},
        {"ten_thousand_arguments", many, true, showsTheMenu},
        {"empty_argument", {""}, true, showsTheMenu},
        // What the toolkit cannot start with.
        {"no_DISPLAY", {}, false, "failed to open display ''"},
        {"unreachable_display", {"-display", ":59999"}, true, "failed to open display ':59999'"},
        {"display_without_value", {"-display"}, true, "-display parameter must be followed by display name"},
        {"geometry_without_value", {"-geometry"}, true, "-geometry parameter must be followed by window geometry"},
        // This X server, like Xorg's default, offers no indirect GLX contexts.
        {"indirect", {"-indirect"}, true, "Unable to create OpenGL 1.0 context"},
    };
}

class MenuCommandLine : public Menu, public ::testing::WithParamInterface<CommandLine> {};

TEST_P(MenuCommandLine, ShowsTheMenuAt640x480OrEndsWithTheToolkitsMessage)
{
    const CommandLine& commandLine = GetParam();
    if (commandLine.stderrSays == showsTheMenu) {
        // start() requires the menu's frame at 640x480; TearDown closes the
        // window and expects a clean exit.
        start(commandLine.args, commandLine.displayVariable);
        return;
    }

    launch(commandLine.args, commandLine.displayVariable);
    const auto status = program->waitExit();
    ASSERT_TRUE(status) << "neither showed a window nor ended within 5 s";
    EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0) << "a failure reported as success";
    EXPECT_NE(program->stderrText().find(commandLine.stderrSays), std::string::npos)
        << "stderr does not say \"" << commandLine.stderrSays << "\":\n"
        << program->stderrText();
    EXPECT_EQ(program->stdoutText(), "");
    EXPECT_TRUE(program->filesCreated().empty()) << "left " << program->filesCreated().front();
}

INSTANTIATE_TEST_SUITE_P(Arguments, MenuCommandLine, ::testing::ValuesIn(commandLines()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, KeysButtonsAndPointerMotionChangeNothing)
{
    start();

    for (const int y : {10, 100, 240, 301, 400, 479}) {
        desktop->pointerTo(320, y);
    }
    for (const char* key : {"Escape", "Return", "space", "q", "Up", "Down", "Tab", "F1"}) {
        desktop->key(key);
    }
    // Left at y > 300 is what would leave the menu, were a mouse handler connected.
    desktop->click(Button1, 320, 400);
    desktop->click(Button1, 320, 100);
    desktop->click(Button2, 320, 400);
    desktop->click(Button3, 320, 400);
    desktop->click(Button4, 320, 400);
    desktop->click(Button5, 320, 400);

    // Events reach the program in order, so the frame drawn for this later
    // exposure shows whatever the input did.
    expectScreenFrame(mainMenu, remapped, redraw(remapped), "after-input");
    EXPECT_TRUE(program->running());
}

TEST_F(Menu, DrawsNothingAndUsesNoCpuWhileNothingHappens)
{
    start();
    ASSERT_TRUE(desktop->waitForNoFrame(milliseconds(250))) << "still drawing 5 s after start-up";
    const long before = program->cpuTicks();
    EXPECT_FALSE(desktop->waitForFrame(milliseconds(1000))) << "drew a frame nobody asked for";
    EXPECT_LE(program->cpuTicks() - before, 1) << "CPU clock ticks used over 1 s of quiet";
}

TEST_F(Menu, ClosingTheWindowEndsTheProcessPromptlyWithStatus0)
{
    start();
    const milliseconds took = closeAndExpectCleanExit();
    EXPECT_LT(took.count(), exitLimit.count())
        << "ms from WM_DELETE_WINDOW to " << closeTimedTo() << "; " << floorsClose();
}

TEST_F(Menu, LeavesTheWindowsPlaceToTheWindowManager)
{
    start();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(desktop->display(), window, &hints, &supplied), 0) << "no WM_NORMAL_HINTS";
    EXPECT_EQ(hints.flags & (USPosition | PPosition), 0)
        << "the window asks for a position: flags 0x" << std::hex << hints.flags;
}

}  // namespace
