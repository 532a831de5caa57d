// The web build's part of OpenGL 1.x's drawing that a menu grows into, on
// WebGL, through the same matrices and viewport as the text (state.h):
//   glBegin, glEnd                                  GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
//                                                   GL_QUADS, GL_QUAD_STRIP, GL_POLYGON, GL_LINES,
//                                                   GL_LINE_STRIP and GL_LINE_LOOP
//   glVertex2f, glVertex2i, glVertex2d              a vertex of the canvas, in the current colour
//                                                   (glColor*, text.cpp's)
//   glRectf, glRecti, glRectd                       a filled rectangle, as glBegin(GL_POLYGON) draws it
// Each primitive's vertices go through the matrices here, and WebGL draws
// them as triangles with a shader that only passes the colours on: polygons
// cut into triangles from their first vertex, as Mesa does, and lines along
// a row or a column as the pixels OpenGL lights for them. A primitive of one
// colour lights the pixels native OpenGL does (kit/check/tests/platforms/web_contracts.cpp);
// colours blended across a primitive may differ by a step, and a slanted
// line, WebGL's own, by a pixel at an end.
// The state it changes (program, buffer, attributes) is its own: the
// program draws nothing else with WebGL.
#include "state.h"

#include <GL/gl.h>
#define GL_GLEXT_PROTOTYPES
#include <GLES2/gl2.h>

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using web::state;

struct Vertex {
    web::Vector clip;
    web::Vector colour;
};

GLenum primitive = GL_POINTS;
std::vector<Vertex> vertices;

GLuint compiled(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The program that draws the primitives: positions already in clip
// coordinates, the colour as given.
GLuint program()
{
    static const GLuint made = [] {
        const GLuint p = glCreateProgram();
        glAttachShader(p, compiled(GL_VERTEX_SHADER, "attribute vec4 clip; attribute vec4 colour; varying vec4 v;"
                                                     "void main() { gl_Position = clip; v = colour; }"));
        glAttachShader(p, compiled(GL_FRAGMENT_SHADER,
                                   "precision highp float; varying vec4 v; void main() { gl_FragColor = v; }"));
        glBindAttribLocation(p, 0, "clip");
        glBindAttribLocation(p, 1, "colour");
        glLinkProgram(p);
        return p;
    }();
    return made;
}

void draw(GLenum mode, const std::vector<Vertex>& drawn)
{
    if (drawn.empty()) {
        return;
    }
    static GLuint buffer = 0;
    if (buffer == 0) {
        glGenBuffers(1, &buffer);
    }
    glUseProgram(program());
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn.size() * sizeof(Vertex)), drawn.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(sizeof(web::Vector)));  // NOLINT(performance-no-int-to-ptr)
    glDrawArrays(mode, 0, static_cast<GLsizei>(drawn.size()));
}

// The pixels OpenGL's diamond-exit rule lights along one axis of a line
// from a to b: those whose diamond it leaves, from its first pixel to the
// one before its last, as [first, last) edges.
std::pair<float, float> exited(float a, float b)
{
    return a <= b ? std::pair{std::floor(a), std::floor(b)} : std::pair{std::ceil(b), std::ceil(a)};
}

// A line, as OpenGL lights it: one along a row or a column as the filled
// pixels of that rule, which WebGL's lines light otherwise at their ends;
// any other as WebGL's line, which may differ at an end by a pixel.
void line(const web::Viewport& window, std::vector<Vertex>& triangles, std::vector<Vertex>& lines, const Vertex& from,
          const Vertex& to)
{
    const float x0 = window.x(from.clip);
    const float y0 = window.y(from.clip);
    const float x1 = window.x(to.clip);
    const float y1 = window.y(to.clip);
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;
    if (y0 == y1) {
        std::tie(left, right) = exited(x0, x1);
        bottom = std::floor(y0);
        top = bottom + 1;
    } else if (x0 == x1) {
        std::tie(bottom, top) = exited(y0, y1);
        left = std::floor(x0);
        right = left + 1;
    } else {
        lines.insert(lines.end(), {from, to});
        return;
    }
    if (left < right && bottom < top) {
        const web::Vector& c = from.colour;
        triangles.insert(triangles.end(), {{window.clipAt(left, bottom), c},
                                           {window.clipAt(right, bottom), c},
                                           {window.clipAt(right, top), c},
                                           {window.clipAt(left, bottom), c},
                                           {window.clipAt(right, top), c},
                                           {window.clipAt(left, top), c}});
    }
}

// Lines from the pairs of vertices FIRST and SECOND give: drawn as triangles
// and as WebGL's lines.
void drawLines(const std::vector<std::pair<size_t, size_t>>& pairs)
{
    const web::Viewport window;
    std::vector<Vertex> triangles;
    std::vector<Vertex> lines;
    for (const auto& [first, second] : pairs) {
        line(window, triangles, lines, vertices[first], vertices[second]);
    }
    draw(GL_TRIANGLES, triangles);
    draw(GL_LINES, lines);
}

// The primitive's vertices as WebGL's triangles or lines.
void flush()
{
    const size_t n = vertices.size();
    std::vector<Vertex> out;
    switch (primitive) {
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        draw(primitive, vertices);
        return;
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP: {
        std::vector<std::pair<size_t, size_t>> pairs;
        for (size_t i = 0; i + 1 < n; i += primitive == GL_LINES ? 2 : 1) {
            pairs.emplace_back(i, i + 1);
        }
        if (primitive == GL_LINE_LOOP && n > 2) {
            pairs.emplace_back(n - 1, 0);
        }
        drawLines(pairs);
        return;
    }
    case GL_QUADS:
        for (size_t i = 0; i + 3 < n; i += 4) {
            out.insert(out.end(),
                       {vertices[i], vertices[i + 1], vertices[i + 2], vertices[i], vertices[i + 2], vertices[i + 3]});
        }
        break;
    case GL_QUAD_STRIP:
        draw(GL_TRIANGLE_STRIP, vertices);
        return;
    case GL_POLYGON:
        draw(GL_TRIANGLE_FAN, vertices);
        return;
    default:
        return;
    }
    draw(GL_TRIANGLES, out);
}

}  // namespace

extern "C" {

void glBegin(GLenum mode)
{
    primitive = mode;
    vertices.clear();
}

void glVertex2f(GLfloat x, GLfloat y)
{
    vertices.push_back({web::clipOf(x, y), state.colour});
}

void glVertex2i(GLint x, GLint y)
{
    glVertex2f(static_cast<float>(x), static_cast<float>(y));
}

void glVertex2d(GLdouble x, GLdouble y)
{
    glVertex2f(static_cast<float>(x), static_cast<float>(y));
}

void glEnd()
{
    flush();
    vertices.clear();
}

void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    glBegin(GL_POLYGON);
    glVertex2f(x1, y1);
    glVertex2f(x2, y1);
    glVertex2f(x2, y2);
    glVertex2f(x1, y2);
    glEnd();
}

void glRecti(GLint x1, GLint y1, GLint x2, GLint y2)
{
    glRectf(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

void glRectd(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2)
{
    glRectf(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}
}
