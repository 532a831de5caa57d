// A bitmap font of freeglut's as the web build's text layer draws it: each
// glyph's advance and its lit pixels, as runs along its rows. Written by
// web-font (kit/ship/web/font.cpp) from freeglut drawing the font itself.
#pragma once

#include <cstdint>

namespace web {

// Lit pixels in a row: from `right` columns right of the raster position,
// `length` of them, `up` rows above the baseline (0 the row just above it).
// As small as freeglut's fonts allow, as every page carries the tables: a
// value that does not fit is a narrowing the compiler refuses.
struct Run {
    std::int8_t up;
    std::int8_t right;
    std::uint8_t length;
};

struct Glyph {
    std::uint8_t advance;    // how far the raster position moves, in pixels
    std::uint16_t firstRun;  // its runs: runs[firstRun] onwards
    std::uint8_t runCount;
};

struct Font {
    int height;           // the distance between lines, as a newline moves down
    const Glyph* glyphs;  // by character, 0 to 255
    const Run* runs;
};

}  // namespace web
