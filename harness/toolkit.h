// freeglut inside a test process: starting it on a test's X server, and the
// font reference, the lit pixels of texts in 18-point Helvetica drawn glyph by
// glyph in a window of the harness's own. That is the expectation for a menu
// label, independent of how the program under test draws it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace harness {

struct LitPixel {
    int right;  // columns right of the raster position
    int up;     // rows above the baseline; 0 is the row just above it, negative rows descend
};

using Glyphs = std::vector<LitPixel>;

// Initialises freeglut on the given X display, once per process.
void initFreeglut(const std::string& display);

// Renders each text once on the given X display.
std::map<std::string, Glyphs> renderHelvetica18(const std::string& display, const std::vector<std::string>& texts);

}  // namespace harness
