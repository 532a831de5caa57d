// Measures the menu against the floor, each in a private Xvfb, interleaved
// (floor, menu, floor, menu, ...) so that both see the same machine. Per run:
// the time from process start to the first lit pixel read back from the
// window, the CPU time used over a quiet second after it, the time from
// WM_DELETE_WINDOW to process exit and the peak resident memory. Then, under
// callgrind, the instructions of one redraw of each at three window sizes.
// Prints medians with min and max and the menu-to-floor ratio of each figure;
// with --check, exits 1 when the menu misses a target.
//
//   menu-bench [--runs N] [--check] MENU FLOOR
#include "harness.h"

#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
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

struct WindowSize {
    int width;
    int height;
};

// The sizes one redraw is counted at: the clear grows with the area, the glyphs do not.
constexpr WindowSize redrawSizes[] = {{640, 480}, {1280, 960}, {2560, 1920}};

// One interleaved run of one program.
struct Run {
    double firstFrameMs = 0;
    double idleTicks = 0;
    double closeMs = 0;
    double peakMiB = 0;
};

struct Stats {
    double median;
    double min;
    double max;
};

// Every figure of one program.
struct Figures {
    Stats firstFrameMs;
    Stats idleTicks;
    Stats closeMs;
    Stats peakMiB;
    std::vector<double> redrawInstructions;  // one per redrawSizes entry
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const Program& program, const std::string& what)
{
    throw std::runtime_error(std::string(program.name) + " " + what);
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
            fail(program, "drew nothing within 5 s");
        }
    }
    Run run;
    run.firstFrameMs = msSince(started);

    if (!desktop.waitForNoFrame(milliseconds(250))) {
        fail(program, "kept drawing after its first frame");
    }
    const long ticksBefore = process.cpuTicks();
    desktop.forgetFrames();
    if (desktop.waitForFrame(quietInterval)) {
        fail(program, "drew while nothing happened");
    }
    // cpuTicks reads /proc afresh each time, which cppcheck cannot know.
    // cppcheck-suppress duplicateExpression
    run.idleTicks = static_cast<double>(process.cpuTicks() - ticksBefore);
    run.peakMiB = static_cast<double>(process.peakResidentKiB()) / 1024;

    const auto closed = Clock::now();
    desktop.close(window);
    const auto status = process.waitExit();
    if (!status || describeStatus(*status) != "exit 0") {
        fail(program, "did not exit cleanly: " + process.describe());
    }
    run.closeMs = msSince(closed);
    return run;
}

// Instructions per redraw at one window size, counted by callgrind inside the
// frame function and dumped after every call: the median over the dumps of
// the forced redraws at that size.
double redrawInstructions(const Program& program, const WindowSize& size)
{
    const Xvfb xvfb("2600x2000x24");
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
        desktop.move(window, 0, 0);
        const auto frameAfter = [&](const std::function<void()>& action, const char* what) {
            desktop.forgetFrames();
            action();
            if (!desktop.waitForFrame(milliseconds(30000))) {
                fail(program, std::string("drew no frame under callgrind after ") + what);
            }
        };
        frameAfter([&] { desktop.resize(window, size.width, size.height); }, "a resize");
        for (int i = 0; i < redrawsUnderCallgrind; ++i) {
            frameAfter([&] { desktop.unmapAndMap(window); }, "a remap");
        }
        desktop.close(window);
        if (!process.waitExit(milliseconds(30000))) {
            fail(program, "did not end under callgrind");
        }
    }
    // Dumps are numbered in call order (out.1, out.2, ...): the last ones are the forced redraws.
    std::vector<std::pair<int, double>> dumps;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string suffix = entry.path().extension().string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("totals: ", 0) == 0 && std::stod(line.substr(8)) > 0 && suffix.size() > 1) {
                dumps.emplace_back(std::stoi(suffix.substr(1)), std::stod(line.substr(8)));
            }
        }
    }
    fs::remove_all(dir);
    if (dumps.size() < redrawsUnderCallgrind) {
        fail(program, "under callgrind: " + std::to_string(dumps.size()) + " frames of " + program.frameFunction);
    }
    std::sort(dumps.begin(), dumps.end());
    std::vector<double> perFrame;
    std::transform(dumps.end() - redrawsUnderCallgrind, dumps.end(), std::back_inserter(perFrame),
                   [](const auto& dump) { return dump.second; });
    std::sort(perFrame.begin(), perFrame.end());
    return perFrame[perFrame.size() / 2];
}

Stats stats(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

Stats statsOf(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> values(runs.size());
    std::transform(runs.begin(), runs.end(), values.begin(), [&](const Run& run) { return run.*field; });
    return stats(values);
}

struct Options {
    int runs = 15;
    bool check = false;
    std::string menu;
    std::string floor;
};

std::optional<Options> parseArguments(int argc, char** argv)
{
    Options options;
    std::vector<std::string> binaries;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            char* end = nullptr;
            options.runs = static_cast<int>(std::strtol(argv[++i], &end, 10));
            options.runs = *end == '\0' ? options.runs : 0;
        } else if (arg == "--check") {
            options.check = true;
        } else {
            binaries.push_back(fs::absolute(arg).string());  // the programs run in directories of their own
        }
    }
    if (binaries.size() != 2 || options.runs < 1) {
        return std::nullopt;
    }
    options.menu = binaries[0];
    options.floor = binaries[1];
    return options;
}

// Every figure of both programs, their runs interleaved so that both see the same machine.
std::pair<Figures, Figures> measureBoth(const Program& floor, const Program& menu, int runs)
{
    std::vector<Run> floorRuns;
    std::vector<Run> menuRuns;
    for (int i = 1; i <= runs; ++i) {
        for (const Program* p : {&floor, &menu}) {
            std::fprintf(stderr, "\rbench: run %d of %d, %-5s          ", i, runs, p->name);
            (p == &menu ? menuRuns : floorRuns).push_back(measure(*p));
        }
    }
    const auto figures = [](const std::vector<Run>& r) {
        return Figures{statsOf(r, &Run::firstFrameMs),
                       statsOf(r, &Run::idleTicks),
                       statsOf(r, &Run::closeMs),
                       statsOf(r, &Run::peakMiB),
                       {}};
    };
    std::pair<Figures, Figures> both{figures(floorRuns), figures(menuRuns)};
    for (const WindowSize& size : redrawSizes) {
        for (const Program* p : {&floor, &menu}) {
            std::fprintf(stderr, "\rbench: redraw at %dx%d under callgrind, %-5s", size.width, size.height, p->name);
            (p == &menu ? both.second : both.first).redrawInstructions.push_back(redrawInstructions(*p, size));
        }
    }
    std::fprintf(stderr, "\r%60s\r", "");
    return both;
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

void printTable(const Figures& floor, const Figures& menu, int runs)
{
    std::printf("%d runs each; median (min-max); one redraw in thousands of instructions (callgrind)\n\n", runs);
    std::printf("| %-22s | %-30s | %-30s | %-10s |\n", "figure", "floor", "menu", "menu/floor");
    std::printf("|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(32, '-').c_str(),
                std::string(32, '-').c_str(), std::string(12, '-').c_str());
    const auto row = [](const char* figure, const Stats& f, const Stats& m, const char* unit) {
        std::printf("| %-22s | %-30s | %-30s | %-10s |\n", figure, format(f, unit).c_str(), format(m, unit).c_str(),
                    ratio(m.median, f.median).c_str());
    };
    row("first frame", floor.firstFrameMs, menu.firstFrameMs, "ms");
    row("idle CPU over 1 s", floor.idleTicks, menu.idleTicks, "ticks");
    row("close to exit", floor.closeMs, menu.closeMs, "ms");
    row("peak resident memory", floor.peakMiB, menu.peakMiB, "MiB");
    for (size_t i = 0; i < std::size(redrawSizes); ++i) {
        const std::string figure =
            "redraw at " + std::to_string(redrawSizes[i].width) + "x" + std::to_string(redrawSizes[i].height);
        row(figure.c_str(), stats({floor.redrawInstructions[i] / 1000}), stats({menu.redrawInstructions[i] / 1000}),
            "kIr");
    }
}

// Prints each target with what was seen; true when the menu meets them all.
bool checkTargets(const Figures& floor, const Figures& menu)
{
    struct Target {
        std::string what;
        double seen;
        double limit;
    };
    std::vector<Target> targets = {
        {"first frame, menu/floor", menu.firstFrameMs.median / floor.firstFrameMs.median, 1.05},
        {"idle CPU ticks, menu's worst run", menu.idleTicks.max, 0},
        {"close to exit, menu/floor", menu.closeMs.median / floor.closeMs.median, 1.5},
        {"peak memory, menu/floor", menu.peakMiB.median / floor.peakMiB.median, 1.02},
    };
    for (size_t i = 0; i < std::size(redrawSizes); ++i) {
        targets.push_back({"redraw at " + std::to_string(redrawSizes[i].width) + "x" +
                               std::to_string(redrawSizes[i].height) + ", menu/floor",
                           menu.redrawInstructions[i] / floor.redrawInstructions[i], 1.1});
    }
    bool all = true;
    std::printf("\n");
    for (const Target& t : targets) {
        const bool met = t.seen <= t.limit;
        std::printf("check: %-36s %6.3f, at most %.2f: %s\n", t.what.c_str(), t.seen, t.limit, met ? "met" : "MISSED");
        all = all && met;
    }
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto options = parseArguments(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--runs N] [--check] MENU FLOOR\n", argv[0]);
        return 2;
    }
    const Program menu{"menu", options->menu, "Game Menu", "display()"};
    const Program floor{"floor", options->floor, "Floor", "*drawFrame()"};
    try {
        const auto [floorFigures, menuFigures] = measureBoth(floor, menu, options->runs);
        printTable(floorFigures, menuFigures, options->runs);
        return !options->check || checkTargets(floorFigures, menuFigures) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\nmenu-bench: %s\n", e.what());
        return 1;
    }
}
