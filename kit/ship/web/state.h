// The state of OpenGL's fixed function that the web build's layer keeps
// itself, as WebGL has none: the matrices, the current colour and the
// raster position. Shared by the text (text.cpp) and the drawing
// (drawing.cpp), which both go through the same matrices and viewport.
#pragma once

#include <GL/gl.h>

#include <array>

namespace web {

using Matrix = std::array<float, 16>;  // column-major, as OpenGL keeps them
using Vector = std::array<float, 4>;

constexpr Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct State {
    GLenum matrixMode = GL_MODELVIEW;
    Matrix modelview = identity;
    Matrix projection = identity;
    Vector colour = {1, 1, 1, 1};
    // The raster position in window coordinates, whether it is valid, and its colour.
    float rasterX = 0;
    float rasterY = 0;
    bool rasterValid = true;
    Vector rasterColour = {1, 1, 1, 1};
};

inline State state;

inline Vector transform(const Matrix& m, const Vector& v)
{
    Vector out{};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) {
            out[row] += m[k * 4 + row] * v[k];
        }
    }
    return out;
}

// A point of the canvas through both matrices, in clip coordinates.
inline Vector clipOf(float x, float y)
{
    return transform(state.projection, transform(state.modelview, {x, y, 0, 1}));
}

// The viewport's transform, from clip coordinates to the window's pixels
// and back, as OpenGL maps a point's x and y.
struct Viewport {
    GLint box[4];
    Viewport() { glGetIntegerv(GL_VIEWPORT, box); }
    [[nodiscard]] float x(const Vector& clip) const
    {
        return static_cast<float>(box[0]) + (clip[0] / clip[3] + 1) * static_cast<float>(box[2]) / 2;
    }
    [[nodiscard]] float y(const Vector& clip) const
    {
        return static_cast<float>(box[1]) + (clip[1] / clip[3] + 1) * static_cast<float>(box[3]) / 2;
    }
    [[nodiscard]] Vector clipAt(float x, float y) const
    {
        return {(x - static_cast<float>(box[0])) * 2 / static_cast<float>(box[2]) - 1,
                (y - static_cast<float>(box[1])) * 2 / static_cast<float>(box[3]) - 1, 0, 1};
    }
};

}  // namespace web
