// A bitmap font of freeglut's as the web build's text layer draws it: each
// glyph's advance and its lit pixels, as runs along its rows. Written by
// web-font (kit/ship/web/font.cpp) from freeglut drawing the font itself.
#pragma once

namespace web {

// Lit pixels in a row: from `right` columns right of the raster position,
// `length` of them, `up` rows above the baseline (0 the row just above it).
struct Run {
    short up;
    short right;
    short length;
};

struct Glyph {
    short advance;  // how far the raster position moves, in pixels
    int firstRun;   // its runs: runs[firstRun] onwards
    short runCount;
};

struct Font {
    int height;           // the distance between lines, as a newline moves down
    const Glyph* glyphs;  // by character, 0 to 255
    const Run* runs;
};

}  // namespace web
