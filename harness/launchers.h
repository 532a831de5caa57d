// How the program is started on each platform, with the waits it needs
// there: natively, or under a tool that runs it (qemu, Wine) or watches it
// (valgrind). A launcher is a Launcher, its fields set by name.
#pragma once

#include "deadline.h"
#include "project.h"

#include <string>
#include <vector>

namespace menu {

using namespace harness;

// How soon the program must end once asked to.
constexpr milliseconds exitLimit{1000};

#ifndef GAME_MENU_SANITIZED
constexpr bool sanitizedProgram = false;
#else
// The program under test is built with the sanitizers (preset sanitize).
constexpr bool sanitizedProgram = true;
#endif
// A sanitized process's end waits for LeakSanitizer, which symbolizes the
// driver's leaked stacks at exit: work that is not the program's, and that
// load stretches. Its close is timed to its window's end on the X server, the
// program's own part; the process need only end within this hang limit,
// which no load reaches.
constexpr milliseconds sanitizedExitTimeout{30000};

// How the program is started: natively (the defaults), or under a tool.
struct Launcher {
    std::vector<std::string> command;  // before the program; empty: the program itself
    milliseconds startTimeout = defaultTimeout;
    milliseconds frameTimeout = defaultTimeout;
    // How long a window that shows a wrong frame must stay without drawing
    // before that frame is its last: the toolkit may answer one request with
    // a stale frame and then the right one, a few milliseconds apart.
    milliseconds quietGap = milliseconds(500);
    milliseconds exitTimeout = sanitizedProgram ? sanitizedExitTimeout : 2 * exitLimit;
    // What a close is timed to: the process's end, or for a sanitized
    // program its window's end on the X server (sanitizedExitTimeout).
    bool timedToExit = !sanitizedProgram;
};

// Under qemu's user-mode emulation of another architecture (the program of
// a cross build's package), called explicitly: binfmt_misc, through which the
// kernel would run it directly, may not be mounted in a container. No -L and
// no QEMU_LD_PREFIX (a Process's environment holds only what it is given):
// qemu then takes the program's own loader, of that architecture's libc6,
// which finds that architecture's libraries in its multiarch folders. With
// -L /usr/<triplet> it would take the cross compiler's loader, of another
// glibc, and the program spins at 100% CPU.
//
// Measured for arm64: the window in 0.7 to 1.1 s and the first frame in 1.4
// to 2.1 s (0.14 s natively); a resize's frame and the exit take longer too,
// and a frame can come more than half a second after the last.
inline Launcher underQemu(const std::string& emulator)
{
    Launcher qemu;
    qemu.command = {emulator};
    qemu.startTimeout = milliseconds(30000);
    qemu.frameTimeout = milliseconds(20000);
    qemu.quietGap = milliseconds(3000);
    qemu.exitTimeout = milliseconds(10000);
    qemu.timedToExit = true;  // a package's program, never sanitized
    return qemu;
}

// How the Windows program is started in a prefix. Wine hands its Linux
// environment to Windows programs, and freeglut on Windows takes DISPLAY for
// a display device name, which fails ("CreateDC failed"). On Windows DISPLAY
// is unset, so the program is started through cmd, which clears it from the
// program's Windows environment; Wine's X11 driver keeps the display it was
// started on. Wine's first start in a new prefix takes seconds, and its X11
// driver may draw a frame, then another, further apart than on X.
inline Launcher underWine()
{
    Launcher wine;
    wine.command = {WINE, "cmd", "/c", "set", "DISPLAY=&&"};
    wine.startTimeout = milliseconds(30000);
    wine.quietGap = milliseconds(2000);
    wine.exitTimeout = milliseconds(10000);
    wine.timedToExit = true;  // the Windows program, never sanitized
    return wine;
}

}  // namespace menu
