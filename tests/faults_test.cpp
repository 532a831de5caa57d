// Bad command lines and faults around the program: each ends cleanly, either
// with the menu shown as usual or with the toolkit's message and a non-zero
// status, never with a crash, a hang or a core file.
#include "menu_fixture.h"

#include <sys/wait.h>

#include <iostream>

namespace {

using namespace menu;

struct BadInput {
    const char* name;
    std::vector<std::string> args;
    bool displayVariable;
    const char* failure;  // what stderr must say when the program cannot start; nullptr: the menu shows
};

std::vector<BadInput> badInputs()
{
    std::vector<std::string> many;
    many.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        many.push_back(std::to_string(i));
    }
    return {
        {"no_DISPLAY", {}, false, "failed to open display ''"},
        {"unreachable_display", {"-display", ":59999"}, true, "failed to open display ':59999'"},
        {"display_without_value", {"-display"}, true, "-display parameter must be followed by display name"},
        {"geometry_without_value", {"-geometry"}, true, "-geometry parameter must be followed by window geometry"},
        {"geometry_garbage", {"-geometry", "x!@#garbage"}, true, nullptr},
        {"geometry_huge_size_negative_position", {"-geometry", "100000x100000-50-50"}, true, nullptr},
        {"iconic", {"-iconic"}, true, nullptr},
        {"direct", {"-direct"}, true, nullptr},
        // This X server, like Xorg's default, offers no indirect GLX contexts.
        {"indirect", {"-indirect"}, true, "Unable to create OpenGL 1.0 context"},
        {"gldebug", {"-gldebug"}, true, nullptr},
        {"sync", {"-sync"}, true, nullptr},
        {"argument_of_100000_bytes", {std::string(100000, 'a')}, true, nullptr},
        {"invalid_utf8", {"\xff\xfe\xc3\x28", "-\xc0\xaf"}, true, nullptr},
        {"ten_thousand_arguments", many, true, nullptr},
        {"empty_argument", {""}, true, nullptr},
    };
}

class BadCommandLine : public Menu, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadCommandLine, ShowsTheMenuOrEndsWithTheToolkitsMessage)
{
    const BadInput& input = GetParam();
    if (input.failure == nullptr) {
        start(input.args, input.displayVariable);
        const XWindowAttributes a = desktop->attributes(window);
        EXPECT_EQ(a.width, 640);
        EXPECT_EQ(a.height, 480);
        expectFrame(expectedMenu(640, 480, at640x480, glyphs), remapped, input.name);
        return;  // TearDown closes it and expects a clean exit
    }

    launch(input.args, input.displayVariable);
    const auto status = program->waitExit();
    ASSERT_TRUE(status) << "neither showed a window nor ended within 5 s";
    EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0) << "a failure reported as success";
    EXPECT_NE(program->stderrText().find(input.failure), std::string::npos)
        << "stderr does not say \"" << input.failure << "\":\n"
        << program->stderrText();
    EXPECT_EQ(program->stdoutText(), "");
    EXPECT_TRUE(program->filesCreated().empty()) << "left " << program->filesCreated().front();
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, EndsPromptlyWhenTheXServerGoesAway)
{
    start();
    // Only the program may notice: the harness lets go of the server first.
    const std::string display = xvfb->display();
    desktop.reset();
    xvfb->kill();
    ended = true;
    const auto status = program->waitExit(exitLimit);
    ASSERT_TRUE(status) << "still running " << exitLimit.count() << " ms after the X server went away";
    EXPECT_TRUE(WIFEXITED(*status)) << describeStatus(*status);
    EXPECT_NE(WEXITSTATUS(*status), 0) << "a lost display reported as success";
    EXPECT_NE(program->stderrText().find("X connection to " + display + " broken"), std::string::npos)
        << "stderr does not name the lost connection:\n"
        << program->stderrText();
}

#ifndef GAME_MENU_SANITIZED
constexpr bool memoryIsMeasurable = true;
#else
// A sanitizer's quarantine holds on to freed memory: resident size says nothing there.
constexpr bool memoryIsMeasurable = false;
#endif

TEST_F(Menu, SettlesOnTheRightFrameAfterAStormOf500Resizes)
{
    const std::vector<Placement> at960x720 = {{375, 120}, {375, 270}, {375, 420}};
    start();
    // Measured at the final size, since a larger window needs larger buffers.
    const Image beforeStorm = resizeTo(960, 720, at960x720);
    const long before = program->residentKiB();
    for (int i = 0; i < 500; ++i) {
        XResizeWindow(desktop->display(), window, 200 + (i * 37) % 1200, 100 + (i * 53) % 900);
    }
    sync();
    expectFrame(beforeStorm, resizeTo(960, 720, at960x720), "after-storm");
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
