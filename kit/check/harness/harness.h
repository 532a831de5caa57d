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
//   desktop.h         the desktop around a window, a file a concern: its
//                     connection and X errors (desktop.cpp), finding windows
//                     (desktop_windows.cpp), their frames (desktop_frames.cpp),
//                     the window manager (desktop_manager.cpp), input
//                     (desktop_input.cpp); the waits
// The expectation for text, freeglut's fonts drawn by freeglut, is the
// font reference's (kit/ship/web/font_reference.h, target font-reference),
// which the web build's fonts are read from too.
#pragma once

#include "deadline.h"
#include "desktop.h"
#include "display_server.h"
#include "display_servers.h"
#include "images.h"
#include "processes.h"
#include "scoped_variable.h"
