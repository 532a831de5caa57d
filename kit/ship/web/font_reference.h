// freeglut inside a test process: starting it on a test's X server, and the
// font reference, the lit pixels of texts in one of freeglut's bitmap fonts
// drawn glyph by glyph in a window of the harness's own. That is the expectation for a menu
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

// Renders each text (UTF-8, drawn as its latin1Of) once on the given X
// display, in one of freeglut's bitmap fonts named as its header names it
// ("GLUT_BITMAP_HELVETICA_18"); throws for a name that is none of them.
std::map<std::string, Glyphs> renderText(const std::string& display, const std::string& font,
                                         const std::vector<std::string>& texts);

// That font, as freeglut's calls take it.
void* freeglutFont(const std::string& name);

// The names of all of freeglut's bitmap fonts.
std::vector<std::string> freeglutFontNames();

// A text, in UTF-8 as sources are written, as freeglut's bitmap fonts take
// it: in Latin-1, a byte a letter, as the program's text is once compiled
// (GCC's -fexec-charset). Throws naming the text and the letter for one
// beyond Latin-1, which the fonts lack, and for bytes that are not UTF-8.
std::string latin1Of(const std::string& utf8);

// A letter in UTF-8: a Latin-1 byte of the fonts', or any Unicode letter.
std::string utf8Of(char32_t letter);

// The height of that font's bitmaps, in rows.
int bitmapHeight(const std::string& display, const std::string& font);

}  // namespace harness
