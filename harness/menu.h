// The menu as it must look, written once for every check of it: the canvas
// the program lays the menu out on, the labels in drawing order with their
// canvas positions, the font and the colours. main.cpp writes the same values
// where it uses them; a change to the menu is made there and here, and when
// the two disagree the tests name the label that differs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace menu {

// The canvas: origin at the bottom left, y upwards, stretched over the whole window.
constexpr int canvasWidth = 640;
constexpr int canvasHeight = 480;

struct Label {
    std::string text;
    int x;  // the left end of the text's baseline, in canvas units
    int y;
};

inline const std::vector<Label> labels = {
    {"New Game", 250, 400},
    {"Load Game", 250, 300},
    {"Options", 250, 200},
};

// The labels' texts, in drawing order.
inline std::vector<std::string> labelTexts()
{
    std::vector<std::string> texts(labels.size());
    std::transform(labels.begin(), labels.end(), texts.begin(), [](const Label& label) { return label.text; });
    return texts;
}

// The font of every label, as freeglut's header names it.
inline const std::string font = "GLUT_BITMAP_HELVETICA_18";

// 0xRRGGBB.
constexpr std::uint32_t backgroundColour = 0x000000;
constexpr std::uint32_t textColour = 0xffffff;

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

}  // namespace menu
