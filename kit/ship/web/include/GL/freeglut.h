// freeglut's header for the web build: emscripten's GLUT, which has no
// GL/freeglut.h, and what the menu uses beyond it. The bitmap fonts and
// glutBitmapString are the project's text layer (kit/ship/web/text.cpp); a call the
// layer lacks is an undefined symbol at link time, named there, or, for the
// one that emscripten defines to fail only when called, refused here.
#pragma once

#include <GL/glut.h>

extern "C" void glutBitmapString(void* font, const unsigned char* string);

// Emscripten defines it to throw when called, without its legacy GL emulation.
extern "C" void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer)
    __attribute__((unavailable("the web build's layer has no client-side vertex arrays: draw with glBegin and glEnd "
                               "(docs/platforms.md)")));
