// The menu program in a private X server, as the end-to-end tests drive it:
// the layout it must show, and a fixture that starts it, forces redraws and
// resizes, and closes it at the end of every test.
#pragma once

// Before the X11 headers, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include "font_reference.h"
#include "harness.h"
#include "menu.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace menu {

using namespace harness;

#ifndef GAME_MENU_SANITIZED
// How soon the program must end once asked to.
constexpr milliseconds exitLimit{1000};
#else
// LeakSanitizer scans the whole heap before a sanitized process may end.
constexpr milliseconds exitLimit{2000};
#endif

// A label's box in a window of some size: the pixels its glyphs can light, from
// its placement, clipped to the window.
struct Box {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive
    int bottom = -1;
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The glyphs of a label's text as the font reference drew them; fails, naming
// the label, when the reference holds none for it.
inline const Glyphs& glyphsOf(const Label& label, const std::map<std::string, Glyphs>& glyphs)
{
    const auto found = glyphs.find(label.text);
    if (found == glyphs.end()) {
        throw std::runtime_error("the font reference holds no glyphs for the label \"" + label.text + "\"");
    }
    return found->second;
}

inline Box boxOf(const Label& label, int width, int height, const std::map<std::string, Glyphs>& glyphs)
{
    const Placement at = placementOf(label, width, height);
    Box box{width, height, -1, -1};
    for (const LitPixel& p : glyphsOf(label, glyphs)) {
        box.left = std::min(box.left, at.left + p.right);
        box.right = std::max(box.right, at.left + p.right);
        box.top = std::min(box.top, at.baselineFromTop - 1 - p.up);
        box.bottom = std::max(box.bottom, at.baselineFromTop - 1 - p.up);
    }
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, width - 1),
            std::min(box.bottom, height - 1)};
}

// The menu as it must look in a window of this size: the background, with
// each label's glyphs at its placement.
inline Image expectedMenu(int width, int height, const std::map<std::string, Glyphs>& glyphs)
{
    Image image(width, height, backgroundColour);
    for (const Label& label : labels) {
        const Placement at = placementOf(label, width, height);
        for (const LitPixel& p : glyphsOf(label, glyphs)) {
            const int x = at.left + p.right;
            const int y = at.baselineFromTop - 1 - p.up;
            if (x >= 0 && x < width && y >= 0 && y < height) {
                image.at(x, y) = textColour;
            }
        }
    }
    return image;
}

// What differs between a menu frame and the expected one, in the menu's
// words: a frame of the wrong size, or each label whose box holds differing
// pixels (its text, its placement at this size, how many), then the background
// outside the boxes. Empty when the frames are the same.
inline std::string menuDifference(const Image& expected, const Image& seen, const std::map<std::string, Glyphs>& glyphs)
{
    std::ostringstream says;
    if (seen.width != expected.width || seen.height != expected.height) {
        says << "the frame is " << seen.width << "x" << seen.height << ", not the window's " << expected.width << "x"
             << expected.height << "\n";
        return says.str();
    }
    std::vector<Box> boxes(labels.size());
    std::transform(labels.begin(), labels.end(), boxes.begin(),
                   [&](const Label& label) { return boxOf(label, expected.width, expected.height, glyphs); });
    std::vector<long> differing(labels.size(), 0);
    long background = 0;
    Box where{seen.width, seen.height, -1, -1};  // of the background's differences
    for (int y = 0; y < seen.height; ++y) {
        for (int x = 0; x < seen.width; ++x) {
            if (seen.at(x, y) == expected.at(x, y)) {
                continue;
            }
            bool inABox = false;
            for (size_t i = 0; i < boxes.size(); ++i) {
                if (boxes[i].contains(x, y)) {
                    ++differing[i];
                    inABox = true;
                }
            }
            if (!inABox) {
                ++background;
                where = {std::min(where.left, x), std::min(where.top, y), std::max(where.right, x),
                         std::max(where.bottom, y)};
            }
        }
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        if (differing[i] == 0) {
            continue;
        }
        const Placement at = placementOf(labels[i], expected.width, expected.height);
        const Box& b = boxes[i];
        says << "label \"" << labels[i].text << "\" differs at " << expected.width << "x" << expected.height
             << ": expected at x " << at.left << ", baseline " << at.baselineFromTop << " pixels below the top (box x "
             << b.left << "-" << b.right << ", y " << b.top << "-" << b.bottom << "); " << differing[i]
             << " pixels differ in its box\n";
    }
    if (background != 0) {
        says << "the background differs: " << background << " pixels outside the labels' boxes, within x " << where.left
             << "-" << where.right << ", y " << where.top << "-" << where.bottom << "\n";
    }
    return says.str();
}

inline std::string testName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

inline void expectFrame(const Image& expected, const Image& actual, const std::string& what)
{
    if (const auto difference = compareFrames(expected, actual, testName() + "-" + what)) {
        ADD_FAILURE() << what << ": the frame is not the expected one\n" << *difference;
    }
}

// The same for a whole menu frame, whose failure first says which labels differ.
inline void expectMenuFrame(const Image& expected, const Image& actual, const std::map<std::string, Glyphs>& glyphs,
                            const std::string& what)
{
    if (const auto difference = compareFrames(expected, actual, testName() + "-" + what)) {
        ADD_FAILURE() << what << ": the frame is not the menu's\n"
                      << menuDifference(expected, actual, glyphs) << *difference;
    }
}

// The menu's entries as a listing names them: the list after "the entries ",
// its items in Title Case, parted by commas and a last "and" ("the entries
// New Game, Load Game and Options in white"); nothing when it names none.
inline std::optional<std::vector<std::string>> entriesNamed(const std::string& text)
{
    const std::string lead = "the entries ";
    const auto at = text.find(lead);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    std::vector<std::string> entries;
    std::string item;
    const auto endItem = [&] {
        if (!item.empty()) {
            entries.push_back(item);
        }
        item.clear();
    };
    std::istringstream after(text.substr(at + lead.size()));
    for (std::string word; after >> word;) {
        if (word == "and") {
            endItem();
            continue;
        }
        if (!std::isupper(static_cast<unsigned char>(word[0])) && !std::isdigit(static_cast<unsigned char>(word[0]))) {
            break;
        }
        const bool last = std::string(",.;:").find(word.back()) != std::string::npos;
        const bool stop = last && word.back() != ',';
        if (last) {
            word.pop_back();
        }
        item += (item.empty() ? "" : " ") + word;
        if (last) {
            endItem();
        }
        if (stop) {
            break;
        }
    }
    endItem();
    return entries;
}

// Text as a reader sees it, one space between words.
inline std::string words(const std::string& text)
{
    std::istringstream in(text);
    std::string joined;
    for (std::string word; in >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

// A listing (a desktop entry, a manual page, a readme, ...) names the menu's
// entries as the menu has them: the test fails, naming the file, for an entry
// the menu does not hold, one left out, another order, or none named at all.
inline void expectTheMenusEntriesNamed(const std::string& file, const std::string& text)
{
    const std::vector<std::string> menuEntries = labelTexts();
    const auto named = entriesNamed(words(text));
    if (!named) {
        ADD_FAILURE() << file << " does not name the menu's entries (\"the entries ...\"): " << words(text);
        return;
    }
    for (const std::string& entry : *named) {
        EXPECT_NE(std::count(menuEntries.begin(), menuEntries.end(), entry), 0)
            << file << " names the entry \"" << entry << "\", which the menu does not have";
    }
    for (const std::string& entry : menuEntries) {
        EXPECT_NE(std::count(named->begin(), named->end(), entry), 0)
            << file << " leaves out the menu's entry \"" << entry << "\"";
    }
    if (std::is_permutation(named->begin(), named->end(), menuEntries.begin(), menuEntries.end())) {
        EXPECT_EQ(*named, menuEntries) << file << " names the entries in another order than the menu's";
    }
}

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

// A command the program is started under, with the waits it needs there: a
// tool that runs it (qemu, Wine) or watches it (valgrind).
struct Launcher {
    std::vector<std::string> command;
    milliseconds startTimeout;
    milliseconds frameTimeout;
    milliseconds quietGap;
    milliseconds exitTimeout;
};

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

    // Starts the program under this launcher from now on.
    void launchUnder(const Launcher& launcher)
    {
        wrapper = launcher.command;
        startTimeout = launcher.startTimeout;
        frameTimeout = launcher.frameTimeout;
        quietGap = launcher.quietGap;
        exitTimeout = launcher.exitTimeout;
    }

    // Starts the program on the test's X display with these arguments
    // ("$DISPLAY" stands for the display's name), without waiting for it.
    void launch(const std::vector<std::string>& args = {}, bool withDisplayVariable = true)
    {
        const std::string name = display();
        glyphs = renderText(name, font, labelTexts());
        desktop = std::make_unique<Desktop>(name);

        std::vector<std::string> argv = wrapper;
        argv.push_back(binary);
        std::transform(args.begin(), args.end(), std::back_inserter(argv),
                       [&](const std::string& a) { return a == "$DISPLAY" ? name : a; });
        std::vector<std::string> env = environment;
        if (withDisplayVariable) {
            env.push_back("DISPLAY=" + name);
        }
        program = std::make_unique<Process>(argv, env);
    }

    // Launches the program and waits for its window and first frame, which
    // must be the menu at 640x480.
    void start(const std::vector<std::string>& args = {}, bool withDisplayVariable = true)
    {
        launch(args, withDisplayVariable);
        window = waitForWindowOf(*desktop, *program, title, startTimeout);
        desktop->watch(window);
        // With no window manager the toolkit may leave the window partly off
        // screen, where its pixels cannot be read.
        if (!server->placesWindows()) {
            desktop->move(window, 0, 0);
        }
        remapped = redraw(expectedMenu(640, 480, glyphs));
    }

    // The window is 640x480, and the frame start() saw after remapping it is
    // the menu at that size.
    void expectTheMenuAt640x480(const std::string& what)
    {
        const XWindowAttributes a = desktop->attributes(window);
        EXPECT_EQ(a.width, 640);
        EXPECT_EQ(a.height, 480);
        expectMenuFrame(expectedMenu(640, 480, glyphs), remapped, glyphs, what);
    }

    // Does something that makes the toolkit draw, waits for the window to
    // settle on the expected frame and returns the frame it settled on; the
    // test fails, with the frames saved, when no frame comes, or when the
    // window stops drawing (a quiet gap after its last frame) on another frame.
    [[nodiscard]] Image frameAfter(const std::function<void()>& action, const Image& expected, const std::string& what)
    {
        desktop->forgetFrames();
        action();
        if (!desktop->waitForFrame(frameTimeout)) {
            ADD_FAILURE() << "no frame drawn after " << what << " within " << frameTimeout.count() << " ms";
            return desktop->capture(window);
        }
        Image seen = desktop->waitForFrameThat(
            window, [&](const Image& frame) { return frame == expected; }, frameTimeout, quietGap);
        expectMenuFrame(expected, seen, glyphs, what);
        sync();
        return seen;
    }

    // Waits until the X server has handled every request so far, and fails
    // the test for each X error one of them caused, naming the request.
    void sync()
    {
        desktop->sync();
        for (const XError& e : desktop->takeXErrors()) {
            ADD_FAILURE() << "X error: " << describe(e);
        }
    }

    // Unmaps and maps the window: the frame drawn for it, which must be this one.
    [[nodiscard]] Image redraw(const Image& expected)
    {
        return frameAfter([&] { desktop->unmapAndMap(window); }, expected, "remap");
    }

    // Covers and uncovers the window: the frame drawn for it, which must be this one.
    [[nodiscard]] Image uncover(const Image& expected)
    {
        return frameAfter([&] { desktop->coverAndUncover(window); }, expected, "uncover");
    }

    // Resizes the window: the frame drawn for it, which must be the menu at that size.
    [[nodiscard]] Image resizeTo(int width, int height)
    {
        return frameAfter([&] { desktop->resize(window, width, height); }, expectedMenu(width, height, glyphs),
                          "resize-to-" + std::to_string(width) + "x" + std::to_string(height));
    }

    // Closes the window as a window manager does; the program must then leave
    // quietly with status 0, having printed and written nothing. Returns how
    // long it took to end.
    milliseconds closeAndExpectCleanExit()
    {
        ended = true;
        const auto closed = Clock::now();
        desktop->close(window);
        const auto status = program->waitExit(exitTimeout);
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - closed);
        EXPECT_TRUE(status) << "still running " << exitTimeout.count() << " ms after its window was closed";
        if (status) {
            EXPECT_TRUE(exitedWith0(*status)) << program->describe();
        }
        EXPECT_EQ(program->output(), "") << "the program must print nothing";
        EXPECT_TRUE(program->filesCreated().empty()) << "created " << program->filesCreated().front();
        return took;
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

    // The program, its window's title, a command to run it under (such as valgrind), what its
    // environment holds besides DISPLAY, and the waits it needs.
    std::string binary = GAME_MENU_BINARY;
    std::string title = "Game Menu";
    std::vector<std::string> wrapper;
    std::vector<std::string> environment;
    milliseconds startTimeout = defaultTimeout;
    milliseconds frameTimeout = defaultTimeout;
    // How long a window that shows a wrong frame must stay without drawing
    // before that frame is its last: the toolkit may answer one request with
    // a stale frame and then the right one, a few milliseconds apart.
    milliseconds quietGap = milliseconds(500);
    milliseconds exitTimeout = 2 * exitLimit;

    std::unique_ptr<DisplayServer> server;  // set by a test that runs on another than Xvfb
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Process> program;
    std::map<std::string, Glyphs> glyphs;
    Window window = 0;
    Image remapped;      // the frame start() saw after remapping the window
    bool ended = false;  // the program has been closed, or ended by the test
};

}  // namespace menu
