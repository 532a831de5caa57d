/*
 * Draws texts with freeglut's bitmap fonts and reads back the pixels they light, as offsets from
 * the raster position. renderText looks up the font, starts freeglut, turns each text into Latin-1
 * bytes, draws it and scans the frame before the next text clears it. bitmapHeight and renderText
 * each start freeglut and end it with glutExit, so a caller wanting freeglut afterwards calls
 * initFreeglut again.
 */
#define GL_GLEXT_PROTOTYPES  // glWindowPos2i, OpenGL 1.4
#include "font_reference.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace harness {

void initFreeglut(const std::string& display)
{
    // argv points into these strings, so args must stay unresized until glutInit returns. glutInit
    // may rewrite both argc and argv, hence the writable copies.
    std::vector<std::string> args = {"test", "-display", display};
    std::vector<char*> argv = {args[0].data(), args[1].data(), args[2].data(), nullptr};
    int argc = 3;
    glutInit(&argc, argv.data());
}

namespace {

// freeglut's bitmap fonts, by the names its header gives them.
const std::vector<std::pair<std::string, void*>>& fonts()
{
    // The order here is the order freeglutFontNames gives.
    static const std::vector<std::pair<std::string, void*>> table = {
        {"GLUT_BITMAP_8_BY_13", GLUT_BITMAP_8_BY_13},
        {"GLUT_BITMAP_9_BY_15", GLUT_BITMAP_9_BY_15},
        {"GLUT_BITMAP_TIMES_ROMAN_10", GLUT_BITMAP_TIMES_ROMAN_10},
        {"GLUT_BITMAP_TIMES_ROMAN_24", GLUT_BITMAP_TIMES_ROMAN_24},
        {"GLUT_BITMAP_HELVETICA_10", GLUT_BITMAP_HELVETICA_10},
        {"GLUT_BITMAP_HELVETICA_12", GLUT_BITMAP_HELVETICA_12},
        {"GLUT_BITMAP_HELVETICA_18", GLUT_BITMAP_HELVETICA_18}};
    return table;
}

}  // namespace

std::vector<std::string> freeglutFontNames()
{
    std::vector<std::string> names(fonts().size());
    std::transform(fonts().begin(), fonts().end(), names.begin(), [](const auto& font) { return font.first; });
    return names;
}

void* freeglutFont(const std::string& name)
{
    for (const auto& [fontName, font] : fonts()) {
        if (name == fontName) {
            return font;
        }
    }
    throw std::runtime_error("font reference: " + name + " is none of freeglut's bitmap fonts");
}

std::string latin1Of(const std::string& utf8)
{
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
            continue;
        }
        // Latin-1's letters beyond ASCII are the two-byte sequences C2 80 to C3 BF.
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        // "é" is C3 A9: (3 << 6) | 0x29 gives E9. A lead byte that ends the text gets 0 as its
        // next byte, fails this test and throws below.
        if ((c == 0xC2 || c == 0xC3) && (next & 0xC0) == 0x80) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
            ++i;
            continue;
        }
        // Counts the continuation bytes that follow, so that the message can quote the whole
        // letter: 3 bytes for "€", E2 82 AC. Too few or too many for the lead byte make it "not
        // UTF-8" instead.
        size_t length = 1;
        while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        const bool isUtf8 = c >= 0xC4 && c <= 0xF4 && length == (c >= 0xF0 ? 4U : c >= 0xE0 ? 3U : 2U);
        throw std::runtime_error(
            "the text \"" + utf8 + "\" holds " +
            (isUtf8 ? "\"" + utf8.substr(i, length) + "\", a letter" : "bytes that are not UTF-8, and") +
            " that freeglut's bitmap fonts lack: they hold Latin-1 (U+0020 to U+00FF)");
    }
    return latin1;
}

std::string utf8Of(char32_t letter)
{
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (letter < 0x80) {
        return {byte(letter)};
    }
    // E9 becomes C3 A9: the top bits, E9 >> 6 = 3, go in the lead byte, the low six in the next.
    if (letter < 0x800) {
        return {byte(0xC0 | letter >> 6), byte(0x80 | (letter & 0x3F))};
    }
    if (letter < 0x10000) {
        return {byte(0xE0 | letter >> 12), byte(0x80 | (letter >> 6 & 0x3F)), byte(0x80 | (letter & 0x3F))};
    }
    return {byte(0xF0 | letter >> 18), byte(0x80 | (letter >> 12 & 0x3F)), byte(0x80 | (letter >> 6 & 0x3F)),
            byte(0x80 | (letter & 0x3F))};
}

int bitmapHeight(const std::string& display, const std::string& font)
{
    void* const glutFont = freeglutFont(font);
    initFreeglut(display);
    const int rows = glutBitmapHeight(glutFont);
    glutExit();
    return rows;
}

std::map<std::string, Glyphs> renderText(const std::string& display, const std::string& font,
                                         const std::vector<std::string>& texts)
{
    // Looked up first, so an unknown name throws before freeglut starts.
    void* const glutFont = freeglutFont(font);
    constexpr int width = 400;
    constexpr int height = 100;
    constexpr int originX = 20;
    constexpr int originY = 40;

    initFreeglut(display);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(width, height);
    const int window = glutCreateWindow("font reference");

    // The window is double-buffered and never swapped, so the drawing is read where it was made.
    glReadBuffer(GL_BACK);

    std::map<std::string, Glyphs> result;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (const std::string& text : texts) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Must precede glWindowPos2i, which stores the current colour with the raster position;
        // bitmaps are drawn in that stored colour.
        glColor3f(1, 1, 1);
        // In window pixels, with no projection in between.
        glWindowPos2i(originX, originY);
        // Each character moves the raster position on by its advance, which lays the text out in a
        // line.
        for (char c : latin1Of(text)) {
            glutBitmapCharacter(glutFont, static_cast<unsigned char>(c));
        }
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        Glyphs& glyphs = result[text];
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
                    if (p[0] != 255 || p[1] != 255 || p[2] != 255) {
                        throw std::runtime_error("font reference: \"" + text +
                                                 "\" drew a pixel neither black nor white");
                    }
                    // A lit pixel on the border may mean that more was cut off.
                    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) {
                        throw std::runtime_error("font reference: \"" + text + "\" does not fit its window");
                    }
                    // Rows are read from the bottom up, so y = 38 gives up = -2, a descender's
                    // row.
                    glyphs.push_back({x - originX, y - originY});
                }
            }
        }
        // A text of spaces alone ends here too, so a blank needs a visible character beside it.
        if (glyphs.empty()) {
            throw std::runtime_error("font reference: \"" + text + "\" drew nothing");
        }
    }
    glutDestroyWindow(window);
    glutExit();
    return result;
}

}  // namespace harness
