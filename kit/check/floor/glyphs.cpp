// Writes the floor's menu: the labels, canvas and colours of the menu's table,
// and the glyph bitmaps of the menu's font for the characters of its labels,
// read back from freeglut drawing each one in a private Xvfb, as a header the
// floor compiles in. Each bitmap has freeglut's size (the glyph's advance by
// the font's height), so the floor hands OpenGL the same work the menu does.
//
//   floor-glyphs OUTPUT.h
#include "font_reference.h"
#include "harness.h"
#include "menu.h"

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

// A byte as it stands in a C++ literal: quotes and backslashes escaped, and
// beyond ASCII in octal.
std::string escaped(unsigned char byte)
{
    if (byte >= 0x80) {
        return {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                static_cast<char>('0' + (byte & 7))};
    }
    const auto c = static_cast<char>(byte);
    return (c == '"' || c == '\'' || c == '\\') ? std::string{'\\', c} : std::string{c};
}

// A C++ string literal of this text.
std::string literal(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += escaped(static_cast<unsigned char>(c));
    }
    return quoted + "\"";
}

// A C++ character literal of this byte.
std::string characterLiteral(unsigned char byte)
{
    return "'" + escaped(byte) + "'";
}

// A colour's channel as OpenGL takes it, from 0 to 1.
std::string channel(std::uint32_t colour, int shift)
{
    return std::to_string(static_cast<float>((colour >> shift) & 0xff) / 255) + "F";
}

std::string rgb(std::uint32_t colour)
{
    return channel(colour, 16) + ", " + channel(colour, 8) + ", " + channel(colour, 0);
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
        // Every printable character of ASCII and the labels' others (their
        // letters in Latin-1, as the program draws them), each drawn alone;
        // the space lights nothing.
        std::set<unsigned char> characters;
        for (const menu::Label& label : menu::mainMenu.labels) {
            const std::string latin1 = latin1Of(label.text);
            characters.insert(latin1.begin(), latin1.end());
        }
        std::vector<std::string> printable;
        for (char c = '!'; c <= '~'; ++c) {
            printable.emplace_back(1, c);
        }
        for (const unsigned char c : characters) {
            if (c >= 0x80) {
                printable.push_back(utf8Of(c));
            }
        }
        const std::map<std::string, Glyphs> lit = renderText(xvfb.display(), menu::mainMenu.font, printable);
        // Rows below the baseline where every bitmap starts: the deepest
        // descent of any printable character.
        int descent = 0;
        for (const auto& [text, glyphs] : lit) {
            for (const LitPixel& p : glyphs) {
                descent = std::max(descent, -p.up);
            }
        }

        // The font's metrics, from freeglut itself.
        initFreeglut(xvfb.display());
        void* const font = freeglutFont(menu::mainMenu.font);
        const int rows = glutBitmapHeight(font);

        std::ofstream out(argv[1]);
        out << "// Made by floor-glyphs from the menu's table and freeglut's " << menu::mainMenu.font
            << "; do not edit.\n"
               "#pragma once\n\n#include <array>\n\n"
               "constexpr float canvasWidth = "
            << menu::canvasWidth << ";\nconstexpr float canvasHeight = " << menu::canvasHeight
            << ";\nconstexpr float backgroundColour[] = {" << rgb(menu::mainMenu.background)
            << "};\nconstexpr float textColour[] = {" << rgb(menu::mainMenu.text)
            << "};\n\n// The labels in drawing order, each at the left end of its baseline on the canvas.\n"
               "struct Label {\n    float x;\n    float y;\n    const char* text;\n};\n\n"
               "constexpr Label labels[] = {\n";
        for (const menu::Label& label : menu::mainMenu.labels) {
            out << "    {" << label.x << ", " << label.y << ", " << literal(latin1Of(label.text)) << "},\n";
        }
        out << "};\n\n"
               "// Every bitmap is glyphRows high with its origin glyphOrigin rows above its bottom row.\n"
               "constexpr int glyphRows = "
            << rows << ";\nconstexpr int glyphOrigin = " << descent
            << ";\n\n"
               "// A glyph: as wide as its advance, rows bottom-up, each (width + 7) / 8 bytes, the leftmost pixel "
               "in the top bit.\n"
               "struct Glyph {\n    char character;\n    int width;\n    std::array<unsigned char, "
            << rows * 4 << "> bits;\n};\n\nconstexpr Glyph glyphs[] = {\n";
        for (unsigned char c : characters) {
            const int advance = glutBitmapWidth(font, c);
            const int rowBytes = (advance + 7) / 8;
            std::vector<int> bits(static_cast<size_t>(rows) * rowBytes, 0);
            const auto drawn = lit.find(utf8Of(c));
            for (const LitPixel& p : drawn != lit.end() ? drawn->second : Glyphs{}) {
                const int row = p.up + descent;
                if (p.right < 0 || p.right >= advance || row >= rows) {
                    throw std::runtime_error(std::string("glyph '") + static_cast<char>(c) +
                                             "' lights a pixel outside its bitmap");
                }
                bits[static_cast<size_t>(row) * rowBytes + p.right / 8] |= 0x80 >> (p.right % 8);
            }
            out << "    {" << characterLiteral(c) << ", " << advance << ", {";
            for (size_t i = 0; i < bits.size(); ++i) {
                out << (i == 0 ? "" : ", ") << bits[i];
            }
            out << "}},\n";
        }
        out << "};\n";
        glutExit();  // before the X server goes
        return out ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor-glyphs: %s\n", e.what());
        return 1;
    }
}
