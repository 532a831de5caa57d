// A screen's frames as they must be, built from its table (menu.h) and the
// font reference's glyphs, and what differs in a frame seen, said in the
// screen's words: which screen, which label, where, how many pixels. A failure
// is reported at the test's line (Here), the harness's line traced below it.
#pragma once

// Before the X11 headers, whose None and Bool macros clash with it.
#include <gtest/gtest.h>

#include "font_reference.h"
#include "images.h"
#include "menu.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace menu {

using namespace harness;

// Where a check was called from, for its failure: the caller's file and line,
// taken by the default argument at the call.
struct Here {
    const char* file;
    int line;
    explicit Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line) {}
};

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

// The window pixel a glyph's lit pixel lands on, for a label placed there
// (up 0, the row just above the baseline, is baselineFromTop - 1 from the top).
struct Pixel {
    int x;
    int y;
};

inline Pixel pixelOf(const Placement& at, const LitPixel& p)
{
    return {at.left + p.right, at.baselineFromTop - 1 - p.up};
}

inline Box boxOf(const Label& label, int width, int height, const std::map<std::string, Glyphs>& glyphs)
{
    const Placement at = placementOf(label, width, height);
    Box box{width, height, -1, -1};
    for (const LitPixel& p : glyphsOf(label, glyphs)) {
        const Pixel lit = pixelOf(at, p);
        box.left = std::min(box.left, lit.x);
        box.right = std::max(box.right, lit.x);
        box.top = std::min(box.top, lit.y);
        box.bottom = std::max(box.bottom, lit.y);
    }
    return {std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, width - 1),
            std::min(box.bottom, height - 1)};
}

// The screen as it must look in a window of this size: the background, with
// each label's glyphs at its placement.
inline Image expectedFrame(const ScreenTable& screen, int width, int height,
                           const std::map<std::string, Glyphs>& glyphs)
{
    Image image(width, height, screen.background);
    for (const Label& label : screen.labels) {
        const Placement at = placementOf(label, width, height);
        for (const LitPixel& p : glyphsOf(label, glyphs)) {
            const Pixel lit = pixelOf(at, p);
            if (lit.x >= 0 && lit.x < width && lit.y >= 0 && lit.y < height) {
                image.at(lit.x, lit.y) = screen.text;
            }
        }
    }
    return image;
}

// What differs between a frame of the screen and the expected one, in the
// screen's words: a frame of the wrong size, or each label whose box holds
// differing pixels (its text, its placement at this size, how many), then the
// background outside the boxes. Empty when the frames are the same.
inline std::string frameDifference(const ScreenTable& screen, const Image& expected, const Image& seen,
                                   const std::map<std::string, Glyphs>& glyphs)
{
    const std::vector<Label>& labels = screen.labels;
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
        says << screen.name << ": label \"" << labels[i].text << "\" differs at " << expected.width << "x"
             << expected.height << ": expected at x " << at.left << ", baseline " << at.baselineFromTop
             << " pixels below the top (box x " << b.left << "-" << b.right << ", y " << b.top << "-" << b.bottom
             << "); " << differing[i] << " pixels differ in its box\n";
    }
    if (background != 0) {
        says << screen.name << ": the background differs: " << background
             << " pixels outside the labels' boxes, within x " << where.left << "-" << where.right << ", y "
             << where.top << "-" << where.bottom << "\n";
    }
    return says.str();
}

inline std::string testName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

inline void expectFrame(const Image& expected, const Image& actual, const std::string& what, Here here = Here())
{
    if (const auto difference = compareFrames(expected, actual, testName() + "-" + what)) {
        const ::testing::ScopedTrace trace(__FILE__, __LINE__, "compared here");
        ADD_FAILURE_AT(here.file, here.line) << what << ": the frame is not the expected one\n" << *difference;
    }
}

// The same for a whole frame of a screen, whose failure first says which of
// its labels differ.
inline void expectScreenFrame(const ScreenTable& screen, const Image& expected, const Image& actual,
                              const std::map<std::string, Glyphs>& glyphs, const std::string& what, Here here = Here())
{
    if (const auto difference = compareFrames(expected, actual, testName() + "-" + what)) {
        const ::testing::ScopedTrace trace(__FILE__, __LINE__, "compared here");
        ADD_FAILURE_AT(here.file, here.line) << what << ": the frame is not " << screen.name << "'s\n"
                                             << frameDifference(screen, expected, actual, glyphs) << *difference;
    }
}

}  // namespace menu
