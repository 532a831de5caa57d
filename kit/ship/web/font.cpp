// Writes the web build's fonts, every bitmap font of freeglut's, each as a
// web::Font and the symbol the GLUT header names it by
// (GLUT_BITMAP_HELVETICA_18 is &glutBitmapHelvetica18), in C++ source of its
// own, FOLDER/<symbol>.cpp, so that a program links only the fonts it uses:
// every character's advance and lit pixels, read back from freeglut drawing
// each one in a private Xvfb, as the floor's glyphs are.
//
//   web-font FOLDER
#include "font_reference.h"
#include "harness.h"

#include <GL/freeglut.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace harness;

namespace {

// GLUT's data symbol for a font its header names: GLUT_BITMAP_HELVETICA_18
// is glutBitmapHelvetica18.
std::string symbolOf(const std::string& name)
{
    std::string symbol;
    bool wordStart = false;
    for (const char c : name) {
        if (c == '_') {
            wordStart = true;
            continue;
        }
        const int lower = std::tolower(static_cast<unsigned char>(c));
        symbol += static_cast<char>(wordStart ? std::toupper(lower) : lower);
        wordStart = false;
    }
    return symbol;
}

// Writes one font's source to OUTPUT; whether it was written.
bool writeFont(const Xvfb& xvfb, const std::string& name, const std::string& output)
{
    // Every character but the newline, which moves the raster position,
    // each drawn after a "!": the font reference takes only texts that
    // light a pixel, and a glyph lights nothing beyond its advance, so
    // the pixels past the "!"'s are the character's.
    std::vector<unsigned char> characters;
    std::vector<std::string> texts;
    for (int c = 1; c < 256; ++c) {
        if (c != '\n') {
            characters.push_back(static_cast<unsigned char>(c));
            texts.push_back("!" + utf8Of(characters.back()));
        }
    }
    const std::map<std::string, Glyphs> lit = renderText(xvfb.display(), name, texts);
    initFreeglut(xvfb.display());
    void* const font = freeglutFont(name);
    const int lead = glutBitmapWidth(font, '!');

    std::ofstream out(output);
    out << "// Made by web-font from freeglut's " << name << "; do not edit.\n"
        << "#include \"font.h\"\n\nnamespace {\n\nconst web::Run runs[] = {\n";
    std::vector<std::string> glyphs(256, "{0, 0, 0}");
    int run = 0;
    for (const unsigned char c : characters) {
        // Lit pixels come row by row, left to right: a run ends at a gap or a row's end.
        std::map<std::pair<int, int>, bool> pixels;
        for (const LitPixel& p : lit.at("!" + utf8Of(c))) {
            if (p.right >= lead) {
                pixels[{p.up, p.right - lead}] = true;
            }
        }
        const int first = run;
        for (auto p = pixels.begin(); p != pixels.end();) {
            const auto [up, right] = p->first;
            int length = 0;
            while (p != pixels.end() && p->first == std::make_pair(up, right + length)) {
                ++length;
                ++p;
            }
            out << "    {" << up << ", " << right << ", " << length << "},\n";
            ++run;
        }
        glyphs[c] = "{" + std::to_string(glutBitmapWidth(font, c)) + ", " + std::to_string(first) + ", " +
                    std::to_string(run - first) + "}";
    }
    out << "};\n\nconst web::Glyph glyphs[256] = {\n";
    for (const std::string& glyph : glyphs) {
        out << "    " << glyph << ",\n";
    }
    out << "};\n\nconst web::Font font = {" << glutBitmapHeight(font) << ", glyphs, runs};\n\n}  // namespace\n\n"
        << "// The handle is the symbol's address, and the symbol points to the font.\n"
        << "extern \"C\" {\nvoid* " << symbolOf(name) << " = const_cast<web::Font*>(&font);\n}\n";
    glutExit();  // before the X server goes
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const Xvfb xvfb;
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        for (const std::string& name : freeglutFontNames()) {
            const std::string output = (folder / (symbolOf(name) + ".cpp")).string();
            if (!writeFont(xvfb, name, output)) {
                std::fprintf(stderr, "web-font: could not write %s\n", output.c_str());
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "web-font: %s\n", e.what());
        return 1;
    }
}
