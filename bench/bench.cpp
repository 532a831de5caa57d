// Measures the menu against the floor, each in a private Xvfb, interleaved
// (floor, menu, floor, menu, ...) so that both see the same machine. Per run:
// the time from process start to the first lit pixel read back from the
// window, the CPU time used over a quiet second after it, the time from
// WM_DELETE_WINDOW to process exit and the peak resident memory. Then, under
// callgrind, the instructions of one redraw of each. Prints medians with min
// and max and the menu-to-floor ratio of each figure; with --check, exits 1
// when the menu misses a target.
//
//   menu-bench [--runs N] [--check] MENU FLOOR
#include "harness/harness.h"

#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace harness;
namespace fs = std::filesystem;

namespace {

constexpr milliseconds quietInterval{1000};
constexpr int redrawsUnderCallgrind = 10;

struct Program {
    const char* name;
    std::string binary;
    const char* title;
    const char* frameFunction;  // what callgrind counts as one redraw
};

struct Run {
    double firstFrameMs = 0;
    double idleTicks = 0;
    double closeMs = 0;
    double peakMiB = 0;
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether any pixel of the window's on-screen part is lit, read from the root
// window, since the toolkit may place the window partly off screen.
bool anyLit(Display* dpy, Window w)
{
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, w, &a);
    const int x = std::max(a.x, 0);
    const int y = std::max(a.y, 0);
    const int width = std::min(a.x + a.width, WidthOfScreen(a.screen)) - x;
    const int height = std::min(a.y + a.height, HeightOfScreen(a.screen)) - y;
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("cannot read the screen");
    }
    bool lit = false;
    for (int row = 0; row < height && !lit; ++row) {
        for (int column = 0; column < width && !lit; ++column) {
            lit = (XGetPixel(image, column, row) & 0xffffff) != 0;
        }
    }
    XDestroyImage(image);
    return lit;
}

Run measure(const Program& program)
{
    const Xvfb xvfb;
    Desktop desktop(xvfb.display());
    const auto started = Clock::now();
    Process process({program.binary}, {"DISPLAY=" + xvfb.display()});
    const Window window = waitForWindowOf(desktop, process, program.title);
    desktop.watch(window);
    for (;;) {
        desktop.forgetFrames();
        if (anyLit(desktop.display(), window)) {
            break;
        }
        if (!desktop.waitForFrame()) {
            throw std::runtime_error(std::string(program.name) + " drew nothing within 5 s");
        }
    }
    Run run;
    run.firstFrameMs = msSince(started);

    if (!desktop.waitForNoFrame(milliseconds(250))) {
        throw std::runtime_error(std::string(program.name) + " kept drawing after its first frame");
    }
    const long ticksBefore = process.cpuTicks();
    desktop.forgetFrames();
    if (desktop.waitForFrame(quietInterval)) {
        throw std::runtime_error(std::string(program.name) + " drew while nothing happened");
    }
    // cpuTicks reads /proc afresh each time, which cppcheck cannot know.
    // cppcheck-suppress duplicateExpression
    run.idleTicks = static_cast<double>(process.cpuTicks() - ticksBefore);
    run.peakMiB = static_cast<double>(process.peakResidentKiB()) / 1024;

    const auto closed = Clock::now();
    desktop.close(window);
    const auto status = process.waitExit();
    if (!status || describeStatus(*status) != "exit 0") {
        throw std::runtime_error(std::string(program.name) + " did not exit cleanly: " + process.describe());
    }
    run.closeMs = msSince(closed);
    return run;
}

// Instructions per redraw, counted by callgrind inside the frame function and
// dumped after every call: the median over the dumps of forced redraws.
double redrawInstructions(const Program& program)
{
    const Xvfb xvfb;
    Desktop desktop(xvfb.display());
    const fs::path dir = fs::temp_directory_path() / ("menu-bench-" + std::to_string(getpid()) + "-" + program.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        const std::string function = program.frameFunction;
        // llvmpipe rasterizes in the calling thread, so that its work is counted.
        Process process({VALGRIND, "--tool=callgrind", "--collect-atstart=no", "--toggle-collect=" + function,
                         "--dump-after=" + function, "--callgrind-out-file=" + (dir / "out").string(), program.binary},
                        {"DISPLAY=" + xvfb.display(), "LP_NUM_THREADS=0"});
        const Window window = waitForWindowOf(desktop, process, program.title, milliseconds(60000));
        desktop.watch(window);
        for (int i = 0; i < redrawsUnderCallgrind; ++i) {
            desktop.forgetFrames();
            desktop.unmapAndMap(window);
            if (!desktop.waitForFrame(milliseconds(30000))) {
                throw std::runtime_error(std::string(program.name) + " did not redraw under callgrind");
            }
        }
        desktop.close(window);
        if (!process.waitExit(milliseconds(30000))) {
            throw std::runtime_error(std::string(program.name) + " did not end under callgrind");
        }
    }
    std::vector<double> perFrame;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("totals: ", 0) == 0 && std::stod(line.substr(8)) > 0) {
                perFrame.push_back(std::stod(line.substr(8)));
            }
        }
    }
    fs::remove_all(dir);
    if (perFrame.size() < redrawsUnderCallgrind) {
        throw std::runtime_error(std::string(program.name) + ": callgrind saw " + std::to_string(perFrame.size()) +
                                 " frames of " + program.frameFunction);
    }
    std::sort(perFrame.begin(), perFrame.end());
    return perFrame[perFrame.size() / 2];
}

struct Stats {
    double median;
    double min;
    double max;
};

Stats stats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

std::string format(const Stats& s, const char* unit)
{
    char text[96];
    std::snprintf(text, sizeof text, "%8.1f %s (%.1f-%.1f)", s.median, unit, s.min, s.max);
    return text;
}

std::string ratio(double menu, double floor)
{
    char text[32];
    if (floor == 0) {
        std::snprintf(text, sizeof text, menu == 0 ? "    = " : "    - ");
    } else {
        std::snprintf(text, sizeof text, "%6.3f", menu / floor);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    bool check = false;
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            char* end = nullptr;
            runs = static_cast<int>(std::strtol(argv[++i], &end, 10));
            runs = *end == '\0' ? runs : 0;
        } else if (arg == "--check") {
            check = true;
        } else {
            binaries.push_back(fs::absolute(arg).string());  // the programs run in directories of their own
        }
    }
    if (binaries.size() != 2 || runs < 1) {
        std::fprintf(stderr, "usage: %s [--runs N] [--check] MENU FLOOR\n", argv[0]);
        return 2;
    }
    const Program menu{"menu", binaries[0], "Game Menu", "display()"};
    const Program floor{"floor", binaries[1], "Floor", "*drawFrame()"};

    try {
        std::vector<Run> menuRuns;
        std::vector<Run> floorRuns;
        for (int i = 1; i <= runs; ++i) {
            for (const Program* p : {&floor, &menu}) {
                std::fprintf(stderr, "\rbench: run %d of %d, %-5s", i, runs, p->name);
                (p == &menu ? menuRuns : floorRuns).push_back(measure(*p));
            }
        }
        std::fprintf(stderr, "\rbench: redraw cost under callgrind        ");
        const double floorRedraw = redrawInstructions(floor);
        const double menuRedraw = redrawInstructions(menu);
        std::fprintf(stderr, "\r%50s\r", "");

        auto column = [](const std::vector<Run>& r, double Run::*field) {
            std::vector<double> values(r.size());
            std::transform(r.begin(), r.end(), values.begin(), [&](const Run& run) { return run.*field; });
            return stats(values);
        };
        struct Row {
            const char* figure;
            const char* unit;
            Stats floor;
            Stats menu;
        };
        const Row rows[] = {
            {"first frame", "ms", column(floorRuns, &Run::firstFrameMs), column(menuRuns, &Run::firstFrameMs)},
            {"idle CPU over 1 s", "ticks", column(floorRuns, &Run::idleTicks), column(menuRuns, &Run::idleTicks)},
            {"close to exit", "ms", column(floorRuns, &Run::closeMs), column(menuRuns, &Run::closeMs)},
            {"peak resident memory", "MiB", column(floorRuns, &Run::peakMiB), column(menuRuns, &Run::peakMiB)},
            {"one redraw", "kIr", stats({floorRedraw / 1000}), stats({menuRedraw / 1000})},
        };
        std::printf("%d runs each; median (min-max); redraw in thousands of instructions, callgrind\n\n", runs);
        std::printf("| %-20s | %-30s | %-30s | %-10s |\n", "figure", "floor", "menu", "menu/floor");
        std::printf("|%s|%s|%s|%s|\n", std::string(22, '-').c_str(), std::string(32, '-').c_str(),
                    std::string(32, '-').c_str(), std::string(12, '-').c_str());
        for (const Row& r : rows) {
            std::printf("| %-20s | %-30s | %-30s | %-10s |\n", r.figure, format(r.floor, r.unit).c_str(),
                        format(r.menu, r.unit).c_str(), ratio(r.menu.median, r.floor.median).c_str());
        }
        if (!check) {
            return 0;
        }

        struct Target {
            const char* what;
            bool met;
            double seen;
            double limit;
        };
        const Target targets[] = {
            {"first frame, menu/floor", rows[0].menu.median <= 1.05 * rows[0].floor.median,
             rows[0].menu.median / rows[0].floor.median, 1.05},
            {"idle CPU ticks, menu's worst run", rows[1].menu.max == 0, rows[1].menu.max, 0},
            {"peak memory, menu/floor", rows[3].menu.median <= 1.02 * rows[3].floor.median,
             rows[3].menu.median / rows[3].floor.median, 1.02},
            {"redraw instructions, menu/floor", menuRedraw <= 1.1 * floorRedraw, menuRedraw / floorRedraw, 1.1},
        };
        bool all = true;
        std::printf("\n");
        for (const Target& t : targets) {
            std::printf("check: %-34s %6.3f, at most %.2f: %s\n", t.what, t.seen, t.limit, t.met ? "met" : "MISSED");
            all = all && t.met;
        }
        return all ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\nmenu-bench: %s\n", e.what());
        return 1;
    }
}
