// What freeglut and GLU ask of OpenGL for the calls the menu makes through
// them, for the trace test to expect: run under apitrace on DISPLAY, it makes
// each once in a window of its own, between glFinish() calls as markers, and
// ends: gluOrtho2D over the canvas, glutBitmapString of one glyph and of two
// in the menu's font, and glutSwapBuffers.
#include "font_reference.h"
#include "menu.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cstdlib>

namespace {

void display()
{
    const auto* one = reinterpret_cast<const unsigned char*>("A");
    const auto* two = reinterpret_cast<const unsigned char*>("AB");
    void* const font = harness::freeglutFont(menu::mainMenu.font);
    glFinish();
    gluOrtho2D(0.0, menu::canvasWidth, 0.0, menu::canvasHeight);
    glFinish();
    glutBitmapString(font, one);
    glFinish();
    glutBitmapString(font, two);
    glFinish();
    glutSwapBuffers();
    glFinish();
    glutLeaveMainLoop();
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(64, 64);
    glutCreateWindow("toolkit calls");
    glutDisplayFunc(display);
    glutMainLoop();
    return EXIT_SUCCESS;
}
