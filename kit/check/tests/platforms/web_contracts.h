// The contracts of the web build's layer (kit/ship/web/), each drawn by
// web_contracts.cpp in a box of its own of a 640x480 canvas, natively with
// freeglut and OpenGL and on the web with the layer: the test takes both
// frames and names the box of every pixel that differs.
#pragma once

#include <array>

namespace contracts {

struct Contract {
    const char* name;              // what the box shows, for the failure
    int left, bottom, right, top;  // its box on the canvas, origin bottom-left
};

inline constexpr std::array<Contract, 17> all = {{
    {"glRectf, red", 10, 10, 130, 70},
    {"glRecti in glColor3ub's green", 140, 10, 250, 70},
    {"GL_QUADS, two in blue", 260, 10, 430, 70},
    {"GL_TRIANGLES, yellow", 10, 80, 130, 150},
    {"GL_TRIANGLE_STRIP, cyan", 140, 80, 250, 150},
    {"GL_TRIANGLE_FAN, magenta", 260, 80, 370, 150},
    {"GL_POLYGON, a pentagon in glColor4ub's orange", 380, 80, 500, 150},
    {"GL_QUAD_STRIP, white", 510, 80, 630, 150},
    {"GL_LINES, white, along and across", 10, 160, 130, 230},
    {"GL_LINE_STRIP, green", 140, 160, 250, 230},
    {"GL_LINE_LOOP, red", 260, 160, 370, 230},
    {"text whose colour changed after its raster position: magenta, latched", 10, 240, 200, 275},
    {"text with a newline: a line down, back to its start", 210, 230, 370, 285},
    {"text at a raster position left of the canvas: nothing", 0, 290, 120, 320},
    {"every bitmap font of freeglut's, a line each", 380, 160, 640, 480},
    {"text in Latin-1's letters, written in UTF-8", 10, 330, 370, 360},
    {"a rectangle behind text, drawn first", 10, 370, 370, 410},
}};

}  // namespace contracts
