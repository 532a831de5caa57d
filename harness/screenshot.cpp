// Shows the menu where no display is at hand: runs the program in a private
// Xvfb, saves its first frame as a PNG, then closes the window as a window
// manager does. Exits with 0 only when the program drew and then ended cleanly.
//
//   menu-screenshot PROGRAM OUTPUT.png [PROGRAM ARGUMENTS...]
#include "harness.h"
#include "menu.h"

#include <cstdio>
#include <exception>

using namespace harness;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM OUTPUT.png [PROGRAM ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    try {
        const Xvfb xvfb;
        Desktop desktop(xvfb.display());
        std::vector<std::string> command = {argv[1]};
        command.insert(command.end(), argv + 3, argv + argc);
        Process program(command, {"DISPLAY=" + xvfb.display()});

        const Window window = waitForWindowOf(desktop, program, menu::windowTitle);
        desktop.watch(window);
        desktop.move(window, 0, 0);
        desktop.forgetFrames();
        desktop.unmapAndMap(window);
        if (!desktop.waitForFrame()) {
            std::fprintf(stderr, "menu-screenshot: the window was never drawn\n");
            return 1;
        }
        // The first frame to show any text, not an exposed but not yet redrawn window.
        const Image frame = desktop.waitForFrameThat(window, anyLit);
        if (!anyLit(frame)) {
            std::fprintf(stderr, "menu-screenshot: the window showed no text within 5 s\n");
            return 1;
        }
        writePng(frame, argv[2]);

        desktop.close(window);
        const auto status = program.waitExit();
        std::fputs(program.output().c_str(), stderr);
        if (!status) {
            std::fprintf(stderr, "menu-screenshot: the program did not end after its window was closed\n");
            return 1;
        }
        if (!exitedWith0(*status)) {
            std::fprintf(stderr, "menu-screenshot: the program ended with %s\n", describeStatus(*status).c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "menu-screenshot: %s\n", e.what());
        return 1;
    }
}
