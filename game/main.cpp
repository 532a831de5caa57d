// Game Menu: the main-menu window of a game.
//
// Opens one 640x480 window titled "Game Menu" and shows "New Game", "Load Game"
// and "Options" in white 18-point Helvetica bitmap text on black, drawn with
// OpenGL through freeglut. The menu is laid out on a fixed 640x480 canvas that
// stretches with the window, while the bitmap glyphs keep their pixel size.
// It draws only when freeglut asks and ends when the window is closed.
//
// Build and run:
//   cmake -S . -B build && cmake --build build && ./build/game-menu
// or, without cmake:
//   c++ -std=c++17 main.cpp -o game-menu -lglut -lGLU -lGL && ./game-menu

#include <GL/freeglut.h>
#include <GL/glu.h>

// The screen being shown; 0 is the menu, the only screen that has any drawing.
int currentScreen = 0;

void display()
{
    if (currentScreen != 0) {
        return;
    }

    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);

    // A fixed 640x480 canvas, origin bottom-left, whatever the window's size.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, 640.0, 0.0, 480.0);
    glMatrixMode(GL_MODELVIEW);

    // The raster colour is latched when the raster position is set, so the
    // colour must come first.
    glColor3f(1.0F, 1.0F, 1.0F);
    glRasterPos2f(250.0F, 400.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("New Game"));
    glRasterPos2f(250.0F, 300.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("Load Game"));
    glRasterPos2f(250.0F, 200.0F);
    glutBitmapString(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>("Options"));

    glutSwapBuffers();
}

// A left press below y = 300 (window pixels, from the top) leaves the menu.
// Kept unconnected as the hook a game built on this menu connects with
// glutMouseFunc; until then the menu answers no input.
void mouse(int button, int state, int /*x*/, int y)
{
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN && currentScreen == 0 && y > 300) {
        currentScreen = 1;
    }
    glutPostRedisplay();
}

int main(int argc, char** argv)
{
    // freeglut takes the X options it knows (-display, -geometry, ...) out of argv.
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    // After glutInit, so a -geometry size from the command line is overridden.
    glutInitWindowSize(640, 480);
    glutCreateWindow("Game Menu");
    // No reshape callback: freeglut's default sets the viewport to the whole
    // window while display keeps the 640x480 projection, so the layout stretches.
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
