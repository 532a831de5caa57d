// Drives a real X11 program the way a desktop does: a private X server, the
// program started in it, its window found by title, its pixels read back,
// real input sent through XTest, and closing it like a window manager. Every
// wait has a deadline; nothing sleeps a fixed time and hopes. This header
// brings the harness's parts, each in a file of its own:
//   deadline.h        deadlines for every wait
//   images.h          frames, comparing them, PNGs and the output folder
//   processes.h       starting children, the program under test as a Process
//   scoped_variable.h an environment variable set for a scope
//   display_server.h  the X server a test runs on, each a class of its own
//                     and a row of display_servers.txt (display_servers.h)
//   desktop.h         the desktop around a window: finding it, Damage, input,
//                     closing it, X errors, the waits
//   font_reference.h  freeglut's fonts drawn in a window of the harness's own,
//                     the expectation for text (target font-reference)
#pragma once

#include "deadline.h"
#include "desktop.h"
#include "display_server.h"
#include "display_servers.h"
#include "font_reference.h"
#include "images.h"
#include "processes.h"
#include "scoped_variable.h"
