// Every contract of the web build's layer (kit/ship/web/) in a 640x480 window, each
// in its box of web_contracts.h: built natively against freeglut and OpenGL,
// and for the web against the layer, so that the web test can hold the
// page's frame to the native one, pixel for pixel. Colours are whole bytes,
// which every driver stores alike.
#include "web_contracts.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

namespace {

const unsigned char* text(const char* s)
{
    return reinterpret_cast<const unsigned char*>(s);
}

void display()
{
    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 640.0, 0.0, 480.0);
    glMatrixMode(GL_MODELVIEW);

    glColor3f(1.0F, 0.0F, 0.0F);
    glRectf(20.0F, 20.0F, 120.0F, 60.0F);
    glColor3ub(0, 255, 0);
    glRecti(150, 20, 240, 60);
    glColor3f(0.0F, 0.0F, 1.0F);
    glBegin(GL_QUADS);
    glVertex2f(270.0F, 20.0F);
    glVertex2f(340.0F, 20.0F);
    glVertex2f(340.0F, 60.0F);
    glVertex2f(270.0F, 60.0F);
    glVertex2i(350, 25);
    glVertex2i(420, 30);
    glVertex2i(410, 65);
    glVertex2i(360, 55);
    glEnd();

    glColor3f(1.0F, 1.0F, 0.0F);
    glBegin(GL_TRIANGLES);
    glVertex2f(20.0F, 90.0F);
    glVertex2f(120.0F, 90.0F);
    glVertex2f(70.0F, 140.0F);
    glEnd();
    glColor3f(0.0F, 1.0F, 1.0F);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2f(150.0F, 90.0F);
    glVertex2f(150.0F, 140.0F);
    glVertex2f(200.0F, 90.0F);
    glVertex2f(240.0F, 140.0F);
    glEnd();
    glColor3f(1.0F, 0.0F, 1.0F);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(315.0F, 115.0F);
    glVertex2f(270.0F, 90.0F);
    glVertex2f(360.0F, 90.0F);
    glVertex2f(360.0F, 140.0F);
    glVertex2f(290.0F, 140.0F);
    glEnd();
    glColor4ub(255, 128, 0, 255);
    glBegin(GL_POLYGON);
    glVertex2f(440.0F, 90.0F);
    glVertex2f(490.0F, 110.0F);
    glVertex2f(470.0F, 145.0F);
    glVertex2f(410.0F, 145.0F);
    glVertex2f(390.0F, 110.0F);
    glEnd();
    glColor3f(1.0F, 1.0F, 1.0F);
    glBegin(GL_QUAD_STRIP);
    glVertex2f(520.0F, 90.0F);
    glVertex2f(520.0F, 140.0F);
    glVertex2f(570.0F, 95.0F);
    glVertex2f(570.0F, 135.0F);
    glVertex2f(620.0F, 90.0F);
    glVertex2f(620.0F, 140.0F);
    glEnd();

    // Lines whose ends lie near pixels' centres, off the corners of their
    // diamonds, where OpenGL's rule says which pixels each lights.
    glBegin(GL_LINES);
    glVertex2f(20.3F, 170.4F);
    glVertex2f(120.3F, 170.4F);
    glVertex2f(70.3F, 165.4F);
    glVertex2f(70.3F, 225.4F);
    glEnd();
    glColor3f(0.0F, 1.0F, 0.0F);
    glBegin(GL_LINE_STRIP);
    glVertex2f(150.3F, 170.4F);
    glVertex2f(240.3F, 170.4F);
    glVertex2f(240.3F, 220.4F);
    glVertex2f(150.3F, 220.4F);
    glEnd();
    glColor3f(1.0F, 0.0F, 0.0F);
    glBegin(GL_LINE_LOOP);
    glVertex2f(270.3F, 170.4F);
    glVertex2f(360.3F, 170.4F);
    glVertex2f(360.3F, 220.4F);
    glVertex2f(270.3F, 220.4F);
    glEnd();

    // The raster colour is the current colour when the raster position is set.
    glColor3f(1.0F, 0.0F, 1.0F);
    glRasterPos2f(20.0F, 250.0F);
    glColor3f(0.0F, 1.0F, 0.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, text("latched"));
    glColor3f(1.0F, 1.0F, 1.0F);
    glRasterPos2f(220.0F, 265.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, text("two\nlines"));
    glRasterPos2f(-5.0F, 300.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, text("clipped"));

    float y = 455.0F;
    for (void* font : {GLUT_BITMAP_8_BY_13, GLUT_BITMAP_9_BY_15, GLUT_BITMAP_TIMES_ROMAN_10, GLUT_BITMAP_TIMES_ROMAN_24,
                       GLUT_BITMAP_HELVETICA_10, GLUT_BITMAP_HELVETICA_12, GLUT_BITMAP_HELVETICA_18}) {
        glRasterPos2f(390.0F, y);
        glutBitmapString(font, text("Fonts: Qg 0123 !?&"));
        y -= 25.0F;
    }

    glRasterPos2f(20.0F, 340.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, text("Paramètres, Configuración, für"));

    glColor3f(0.0F, 0.0F, 1.0F);
    glRectf(15.0F, 375.0F, 200.0F, 405.0F);
    glColor3f(1.0F, 1.0F, 0.0F);
    glRasterPos2f(20.0F, 382.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, text("on a rectangle"));

    glutSwapBuffers();
}

}  // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowSize(640, 480);
    glutCreateWindow("web contracts");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
