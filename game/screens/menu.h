// The screens as they must look, written once for every check of them: the
// canvas the program lays them out on and, for each screen, its labels in
// drawing order with their canvas positions, the font and the colours; and the
// window's title, which the identity gives (game/Identity.cmake). main.cpp
// writes the same values where it uses them; a change to a screen is made
// there and here, and when the two disagree the tests name the screen and the
// label that differs.
#pragma once

#include "project.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace menu {

// The canvas: origin at the bottom left, y upwards, stretched over the whole window.
constexpr int canvasWidth = 640;
constexpr int canvasHeight = 480;

// The window's title, as main.cpp gives it to glutCreateWindow.
inline const std::string windowTitle = project::title;

struct Label {
    std::string text;
    int x;  // the left end of the text's baseline, in canvas units
    int y;
};

// A screen: what the failures call it, its labels in drawing order, the font
// of every label as freeglut's header names it, and its colours (0xRRGGBB).
struct ScreenTable {
    std::string name;
    std::vector<Label> labels;
    std::string font;
    std::uint32_t background;
    std::uint32_t text;
};

// The menu, currentScreen 0.
inline const ScreenTable mainMenu = {"the menu",
                                     {
                                         {"New Game", 250, 400},
                                         {"Load Game", 250, 300},
                                         {"Options", 250, 200},
                                     },
                                     "GLUT_BITMAP_HELVETICA_18",
                                     0x000000,
                                     0xffffff};

// A screen's texts, in drawing order.
inline std::vector<std::string> textsOf(const ScreenTable& screen)
{
    std::vector<std::string> texts(screen.labels.size());
    std::transform(screen.labels.begin(), screen.labels.end(), texts.begin(),
                   [](const Label& label) { return label.text; });
    return texts;
}

// Where a label stands in the window: its raster position, in window pixels.
struct Placement {
    int left;             // pixels from the left edge
    int baselineFromTop;  // pixels from the top edge down to the baseline
};

// The stretch rule: the canvas spans the window, so a canvas position lands
// in proportion to the window's size, and OpenGL draws a bitmap from the
// pixel its raster position falls in (rounded down; Mesa adds 0.0001 first,
// less than the 1/640 of a pixel by which two positions on this canvas can
// differ, so exact arithmetic gives the same pixel).
constexpr Placement placementOf(int x, int y, int windowWidth, int windowHeight)
{
    return {x * windowWidth / canvasWidth, windowHeight - y * windowHeight / canvasHeight};
}

inline Placement placementOf(const Label& label, int windowWidth, int windowHeight)
{
    return placementOf(label.x, label.y, windowWidth, windowHeight);
}

// The window sizes the layout is tried at beyond the first, 640x480, by
// every platform that can be resized: each a case of the stretch rule.
struct TriedSize {
    const char* name;
    int width;
    int height;
};

inline const std::vector<TriedSize> triedSizes = {
    {"double", 1280, 960},
    {"half", 320, 240},
    // Labels 10 pixels apart: they overlap, and all are drawn.
    {"overlapping", 320, 48},
    {"wide", 1280, 480},
    // Placements that fall between pixels.
    {"odd", 999, 701},
    // Every placement more than half a pixel past a whole one, in x and in y:
    // rounding to the nearest pixel would move each label.
    {"past_half", 701, 523},
};

// A failing case names its row, not the row's bytes.
inline void PrintTo(const TriedSize& size, std::ostream* out)
{
    *out << size.name << " (" << size.width << "x" << size.height << ")";
}

// These sizes of the table, by name; throws naming one it does not hold.
inline std::vector<TriedSize> triedSizesNamed(const std::vector<std::string>& names)
{
    std::vector<TriedSize> sizes;
    for (const std::string& name : names) {
        const auto found = std::find_if(triedSizes.begin(), triedSizes.end(),
                                        [&](const TriedSize& size) { return size.name == name; });
        if (found == triedSizes.end()) {
            throw std::invalid_argument("no tried size named " + name);
        }
        sizes.push_back(*found);
    }
    return sizes;
}

}  // namespace menu
