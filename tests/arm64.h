// How the arm64 program of script/arm64's package runs on this machine: under
// qemu-aarch64-static, called explicitly (binfmt_misc, through which the
// kernel would run it directly, may not be mounted in a container), with the
// waits emulation needs. Needs QEMU_AARCH64 from the build.
#pragma once

#include "menu_fixture.h"

#include <string>
#include <vector>

namespace menu::arm64 {

// No -L and no QEMU_LD_PREFIX (a Process's environment holds only what it is
// given): qemu then takes the program's own loader, /lib/ld-linux-aarch64.so.1
// of libc6:arm64, which finds the arm64 libraries in its multiarch folders
// (/lib/aarch64-linux-gnu, /usr/lib/aarch64-linux-gnu). With
// -L /usr/aarch64-linux-gnu it would take the cross compiler's loader, of
// another glibc than libc6:arm64's, and the program spins at 100% CPU.
//
// Measured: the window in 0.7 to 1.1 s and the first frame in 1.4 to 2.1 s
// (0.14 s natively); a resize's frame and the exit take longer too, and a
// frame can come more than half a second after the last.
inline const Launcher qemu = {
    {QEMU_AARCH64}, milliseconds(30000), milliseconds(20000), milliseconds(3000), milliseconds(10000)};

}  // namespace menu::arm64
