// The web build's part of OpenGL's fixed function and of freeglut that the
// menu uses and WebGL lacks, on emscripten's GLUT and WebGL:
//   glMatrixMode, glLoadIdentity, gluOrtho2D    the projection and modelview matrices
//   glRasterPos2f                               the raster position, through both matrices and the
//                                               viewport, invalid when clipped; the raster colour
//                                               latched from the current colour
//   glutBitmapString, GLUT_BITMAP_*             freeglut's glyphs of every font (web-font), drawn at
//                                               the raster position in the raster colour, advancing
//                                               it as glBitmap does, a newline back and a line down;
//                                               the text UTF-8, its letters Latin-1's
// and the default reshape freeglut has and emscripten's GLUT lacks: the
// viewport is the whole canvas (webReshape, which the page calls).
//
//   glColor3f, glColor4f, glColor3ub, glColor4ub    the current colour
// The drawing of filled shapes and lines is drawing.cpp's, linked only into
// a game that draws them.
#include "font.h"
#include "state.h"

#include <GL/freeglut.h>
#include <emscripten.h>

#include <array>
#include <cmath>

namespace {

using web::Matrix;
using web::state;

Matrix& current()
{
    return state.matrixMode == GL_PROJECTION ? state.projection : state.modelview;
}

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            for (int k = 0; k < 4; ++k) {
                product[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
            }
        }
    }
    return product;
}

}  // namespace

extern "C" {

void glMatrixMode(GLenum mode)
{
    state.matrixMode = mode;
}

void glLoadIdentity()
{
    current() = web::identity;
}

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top)
{
    // glOrtho with near -1 and far 1, in floats as OpenGL keeps its matrices.
    Matrix ortho = web::identity;
    ortho[0] = static_cast<float>(2 / (right - left));
    ortho[5] = static_cast<float>(2 / (top - bottom));
    ortho[10] = -1;
    ortho[12] = static_cast<float>(-(right + left) / (right - left));
    ortho[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    current() = multiply(current(), ortho);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    state.colour = {red, green, blue, alpha};
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    glColor4f(red, green, blue, 1);
}

void glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha)
{
    glColor4f(static_cast<float>(red) / 255, static_cast<float>(green) / 255, static_cast<float>(blue) / 255,
              static_cast<float>(alpha) / 255);
}

void glColor3ub(GLubyte red, GLubyte green, GLubyte blue)
{
    glColor4ub(red, green, blue, 255);
}

void glRasterPos2f(GLfloat x, GLfloat y)
{
    const auto clip = web::clipOf(x, y);
    state.rasterValid = true;
    for (int i = 0; i < 3; ++i) {
        state.rasterValid = state.rasterValid && -clip[3] <= clip[i] && clip[i] <= clip[3];
    }
    const web::Viewport viewport;
    state.rasterX = viewport.x(clip);
    state.rasterY = viewport.y(clip);
    state.rasterColour = state.colour;
}

// Each run of a glyph's lit pixels is a scissored clear in the raster
// colour: exact pixels, with no shader. The state it changes is put back.
void glutBitmapString(void* fontHandle, const unsigned char* string)
{
    if (!state.rasterValid) {
        return;
    }
    const web::Font& font = **static_cast<const web::Font* const*>(fontHandle);
    GLfloat clearColour[4];
    GLint scissorBox[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const GLboolean scissoring = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(state.rasterColour[0], state.rasterColour[1], state.rasterColour[2], state.rasterColour[3]);
    float lineStart = state.rasterX;
    for (const unsigned char* c = string; *c != '\0'; ++c) {
        if (*c == '\n') {
            state.rasterX = lineStart;
            state.rasterY -= static_cast<float>(font.height);
            continue;
        }
        // The text is UTF-8, as the source is written (natively GCC makes it
        // Latin-1, the fonts' letters): a letter of Latin-1 beyond ASCII is
        // two bytes, C2 or C3 then its last six bits. Any other byte is a glyph.
        unsigned char letter = *c;
        if ((letter == 0xC2 || letter == 0xC3) && (c[1] & 0xC0) == 0x80) {
            letter = static_cast<unsigned char>(((letter & 0x03) << 6) | (c[1] & 0x3F));
            ++c;
        }
        const web::Glyph& glyph = font.glyphs[letter];
        // The bitmap's origin, as glBitmap places it: the raster position rounded down.
        const auto x = static_cast<GLint>(std::floor(state.rasterX));
        const auto y = static_cast<GLint>(std::floor(state.rasterY));
        for (int i = glyph.firstRun; i < glyph.firstRun + glyph.runCount; ++i) {
            const web::Run& run = font.runs[i];
            glScissor(x + run.right, y + run.up, run.length, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        state.rasterX += static_cast<float>(glyph.advance);
    }
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (scissoring == GL_FALSE) {
        glDisable(GL_SCISSOR_TEST);
    }
}

// freeglut's default reshape, which emscripten's GLUT lacks: the viewport
// is the whole canvas, and the window is drawn again.
EMSCRIPTEN_KEEPALIVE void webReshape(int width, int height)
{
    glViewport(0, 0, width, height);
    glutPostRedisplay();
}
}
