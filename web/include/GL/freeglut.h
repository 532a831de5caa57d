// freeglut's header for the web build: emscripten's GLUT, which has no
// GL/freeglut.h, and what the menu uses beyond it. The bitmap fonts and
// glutBitmapString are the project's text layer (web/text.cpp); a font or a
// call the layer lacks is an undefined symbol at link time, named there.
#pragma once

#include <GL/glut.h>

extern "C" void glutBitmapString(void* font, const unsigned char* string);
