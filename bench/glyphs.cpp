// Writes the floor's font: the glyph bitmaps of freeglut's 18-point Helvetica
// for the characters of the menu's labels, read back from freeglut drawing
// each one in a private Xvfb, as a header the floor compiles in. Each bitmap
// has freeglut's size (the glyph's advance by the font's height), so the floor
// hands OpenGL the same work the menu does.
//
//   floor-glyphs OUTPUT.h
#include "harness/harness.h"
#include "harness/toolkit.h"

#define GL_GLEXT_PROTOTYPES  // glWindowPos2i, OpenGL 1.4
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace harness;

namespace {

constexpr int width = 100;
constexpr int height = 60;
constexpr int originX = 20;
constexpr int originY = 20;

// The pixels one character lights, relative to the raster position.
std::vector<LitPixel> draw(unsigned char c)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glWindowPos2i(originX, originY);
    glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, c);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<LitPixel> lit;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rgb[(static_cast<size_t>(y) * width + x) * 3] != 0) {
                lit.push_back({x - originX, y - originY});
            }
        }
    }
    return lit;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.h\n", argv[0]);
        return 2;
    }
    try {
        const Xvfb xvfb;
        initFreeglut(xvfb.display());
        glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
        glutInitWindowSize(width, height);
        const int window = glutCreateWindow("floor glyphs");
        glReadBuffer(GL_BACK);

        std::set<unsigned char> characters;
        for (const char* label : {"New Game", "Load Game", "Options"}) {
            characters.insert(label, label + std::char_traits<char>::length(label));
        }
        const int rows = glutBitmapHeight(GLUT_BITMAP_HELVETICA_18);
        std::map<unsigned char, std::vector<LitPixel>> lit;
        // Rows below the baseline where every bitmap starts: the deepest
        // descent of any printable character.
        int descent = 0;
        for (int c = ' '; c <= '~'; ++c) {
            lit[static_cast<unsigned char>(c)] = draw(static_cast<unsigned char>(c));
            for (const LitPixel& p : lit[static_cast<unsigned char>(c)]) {
                descent = std::max(descent, -p.up);
            }
        }

        std::ofstream out(argv[1]);
        out << "// Made by floor-glyphs from freeglut's GLUT_BITMAP_HELVETICA_18; do not edit.\n"
               "#pragma once\n\n#include <array>\n\n"
               "// Every bitmap is glyphRows high with its origin glyphOrigin rows above its bottom row.\n"
               "constexpr int glyphRows = "
            << rows << ";\nconstexpr int glyphOrigin = " << descent
            << ";\n\n"
               "// A glyph: as wide as its advance, rows bottom-up, each (width + 7) / 8 bytes, the leftmost pixel "
               "in the top bit.\n"
               "struct Glyph {\n    char character;\n    int width;\n    std::array<unsigned char, "
            << rows * 4 << "> bits;\n};\n\nconstexpr Glyph glyphs[] = {\n";
        for (unsigned char c : characters) {
            const int advance = glutBitmapWidth(GLUT_BITMAP_HELVETICA_18, c);
            const int rowBytes = (advance + 7) / 8;
            std::vector<int> bits(static_cast<size_t>(rows) * rowBytes, 0);
            for (const LitPixel& p : lit[c]) {
                const int row = p.up + descent;
                if (p.right < 0 || p.right >= advance || row >= rows) {
                    throw std::runtime_error(std::string("glyph '") + static_cast<char>(c) +
                                             "' lights a pixel outside its bitmap");
                }
                bits[static_cast<size_t>(row) * rowBytes + p.right / 8] |= 0x80 >> (p.right % 8);
            }
            out << "    {'" << static_cast<char>(c) << "', " << advance << ", {";
            for (size_t i = 0; i < bits.size(); ++i) {
                out << (i == 0 ? "" : ", ") << bits[i];
            }
            out << "}},\n";
        }
        out << "};\n";
        // Before the X server goes.
        glutDestroyWindow(window);
        glutExit();
        return out ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor-glyphs: %s\n", e.what());
        return 1;
    }
}
