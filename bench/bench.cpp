// Measures the menu against the floor in pairs: each pair is one run of each,
// back to back, each in a private Xvfb, in ABBA order (floor-menu, menu-floor,
// ...) so that neither always goes first. Per run: the time from process start
// to the first lit pixel read back from the window, the CPU time used over a
// quiet second after it, the time from WM_DELETE_WINDOW to process exit and
// the peak resident memory. Each timing's figure is the median of the per-pair
// menu/floor ratios, with a distribution-free 95% interval. Then, under
// callgrind, the instructions of one redraw of each at three window sizes.
// With --check, exits 1 when the menu misses a target; without --pairs it
// measures until every timing's interval clears its target, looking only at
// every checkpoint-th pair, up to a cap.
//
//   menu-bench [--pairs N] [--check] [--raw FILE] FLOOR MENU
//              [--menu TITLE FRAME COMMAND [ARG...]]
#include "harness.h"
#include "statistics.h"

#include <X11/Xutil.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bench;
using namespace harness;
namespace fs = std::filesystem;

namespace {

constexpr milliseconds quietInterval{1000};
constexpr int redrawsUnderCallgrind = 10;
// Without a count: pairs for a plain table, and the sequential check's
// checkpoint and cap (about 3 s a pair).
constexpr int tablePairs = 20;
constexpr int checkpoint = 20;
constexpr int cap = 160;

struct Program {
    std::string name;
    std::vector<std::string> command;
    std::string title;
    std::string frameFunction;  // callgrind's pattern for one redraw; empty: not counted
};

struct WindowSize {
    int width;
    int height;
};

// The sizes one redraw is counted at: the clear grows with the area, the glyphs do not.
constexpr WindowSize redrawSizes[] = {{640, 480}, {1280, 960}, {2560, 1920}};

// One run of one program.
struct Run {
    double firstFrameMs = 0;
    double idleTicks = 0;
    double closeMs = 0;
    double peakMiB = 0;
};

struct Pair {
    Run floor;
    Run menu;
};

// A figure of the runs and what --check asks of it.
struct Figure {
    const char* what;
    double Run::*field;
    const char* unit;
    double limit;
    bool timing;  // varies from run to run: decided on its interval
};

const Figure figures[] = {
    {"first frame", &Run::firstFrameMs, "ms", 1.05, true},
    {"idle CPU over 1 s", &Run::idleTicks, "ticks", 0, false},
    {"close to exit", &Run::closeMs, "ms", 1.5, true},
    {"peak resident memory", &Run::peakMiB, "MiB", 1.02, false},
};

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const Program& program, const std::string& what)
{
    throw std::runtime_error(program.name + " " + what);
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
    Process process(program.command, {"DISPLAY=" + xvfb.display()});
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
    if (!status || !exitedWith0(*status)) {
        fail(program, "did not exit cleanly: " + process.describe());
    }
    run.closeMs = msSince(closed);
    return run;
}

std::string sizeName(const WindowSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Instructions per redraw at one window size, counted by callgrind inside the
// frame function and dumped after every call: the median over the dumps of
// the forced redraws at that size.
double redrawInstructions(const Program& program, const WindowSize& size)
{
    const Xvfb xvfb("2600x2000x24");
    Desktop desktop(xvfb.display());
    const fs::path dir = fs::temp_directory_path() /
                         ("menu-bench-" + std::to_string(getpid()) + "-" + program.name + "-" + sizeName(size));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        const std::string& function = program.frameFunction;
        std::vector<std::string> command = {VALGRIND,
                                            "--tool=callgrind",
                                            "--collect-atstart=no",
                                            "--toggle-collect=" + function,
                                            "--dump-after=" + function,
                                            "--callgrind-out-file=" + (dir / "out").string()};
        command.insert(command.end(), program.command.begin(), program.command.end());
        // llvmpipe rasterizes in the calling thread, so that its work is counted.
        Process process(command, {"DISPLAY=" + xvfb.display(), "LP_NUM_THREADS=0"});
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

std::vector<double> valuesOf(const std::vector<Pair>& pairs, Run Pair::*program, double Run::*field)
{
    std::vector<double> values(pairs.size());
    std::transform(pairs.begin(), pairs.end(), values.begin(), [&](const Pair& p) { return p.*program.*field; });
    return values;
}

std::vector<double> ratiosOf(const std::vector<Pair>& pairs, double Run::*field)
{
    return ratios(valuesOf(pairs, &Pair::floor, field), valuesOf(pairs, &Pair::menu, field));
}

// Whether a timing's interval lies wholly on one side of its target.
bool clears(const std::vector<Pair>& pairs, const Figure& f)
{
    return intervalClears(ratiosOf(pairs, f.field), f.limit);
}

// The interval as text: "low-high", or why there is none.
std::string intervalText(const std::vector<double>& ratios)
{
    const auto i = medianInterval(ratios);
    if (!i) {
        return "none, under 6";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f-%.3f", i->low, i->high);
    return text;
}

struct Options {
    int pairs = 0;  // 0: chosen by the rule
    bool check = false;
    std::string raw;
    Program floor{"floor", {}, "Floor", "*drawFrame()"};
    Program menu{"menu", {}, "Game Menu", "display()"};
};

std::optional<Options> parseArguments(int argc, char** argv)
{
    Options options;
    std::vector<std::string> binaries;
    bool menuGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pairs" && i + 1 < argc) {
            char* end = nullptr;
            options.pairs = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end != '\0' || options.pairs < 1) {
                return std::nullopt;
            }
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--raw" && i + 1 < argc) {
            options.raw = argv[++i];
        } else if (arg == "--menu" && i + 3 < argc) {
            options.menu.title = argv[i + 1];
            options.menu.frameFunction = std::string(argv[i + 2]) == "none" ? "" : argv[i + 2];
            options.menu.command.assign(argv + i + 3, argv + argc);
            // Absolute, since callgrind is given it as an argument.
            options.menu.command[0] = programPath(options.menu.command[0]);
            menuGiven = true;
            break;
        } else if (arg.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            binaries.push_back(programPath(arg));
        }
    }
    if (binaries.size() != 2) {
        return std::nullopt;
    }
    options.floor.command = {binaries[0]};
    if (!menuGiven) {
        options.menu.command = {binaries[1]};
    }
    return options;
}

// Pairs in ABBA order until the count, or with the rule until every timing's
// interval clears its target at a checkpoint, or the cap.
std::vector<Pair> measurePairs(const Options& options, std::FILE* raw)
{
    const int most = options.pairs > 0 ? options.pairs : options.check ? cap : tablePairs;
    // One pair first, not counted: libraries and programs into the page cache.
    std::fprintf(stderr, "\rbench: warm-up pair          ");
    measure(options.floor);
    measure(options.menu);
    std::vector<Pair> pairs;
    while (static_cast<int>(pairs.size()) < most) {
        const int n = static_cast<int>(pairs.size()) + 1;
        std::fprintf(stderr, "\rbench: pair %d of at most %d   ", n, most);
        Pair p;
        if (n % 2 == 1) {
            p.floor = measure(options.floor);
            p.menu = measure(options.menu);
        } else {
            p.menu = measure(options.menu);
            p.floor = measure(options.floor);
        }
        pairs.push_back(p);
        if (raw != nullptr) {
            std::fprintf(raw, "%d,%s,%.3f,%.0f,%.3f,%.2f,%.3f,%.0f,%.3f,%.2f\n", n,
                         n % 2 == 1 ? "floor-menu" : "menu-floor", p.floor.firstFrameMs, p.floor.idleTicks,
                         p.floor.closeMs, p.floor.peakMiB, p.menu.firstFrameMs, p.menu.idleTicks, p.menu.closeMs,
                         p.menu.peakMiB);
            std::fflush(raw);
        }
        if (options.pairs == 0 && options.check && n % checkpoint == 0) {
            std::fprintf(stderr, "\rbench: after %d pairs:", n);
            for (const Figure& f : figures) {
                if (f.timing) {
                    const auto ratios = ratiosOf(pairs, f.field);
                    std::fprintf(stderr, " %s %.3f (%s)%s;", f.what, median(ratios), intervalText(ratios).c_str(),
                                 clears(pairs, f) ? "" : " undecided");
                }
            }
            std::fprintf(stderr, "\n");
            if (std::all_of(std::begin(figures), std::end(figures),
                            [&](const Figure& f) { return !f.timing || clears(pairs, f); })) {
                break;
            }
        }
    }
    return pairs;
}

// Puts the timed runs ahead of the machine's other work with real-time FIFO
// scheduling, which the servers and programs started from here inherit: on a
// busy machine a run otherwise waits behind other work at its round trips to
// the server, the menu more than the floor, as it makes more of them.
// Callgrind's long runs, whose counts do not depend on it, go back to normal
// scheduling. False when not permitted (it needs root or CAP_SYS_NICE).
bool scheduleAhead(bool ahead)
{
    sched_param param{};
    param.sched_priority = ahead ? 1 : 0;
    return sched_setscheduler(0, ahead ? SCHED_FIFO : SCHED_OTHER, &param) == 0;
}

// Instructions of one redraw at each size, floor and menu, counted side by
// side, as the counts do not depend on what else runs; none for a menu
// without a frame function.
std::vector<std::pair<double, double>> measureRedraws(const Options& options)
{
    std::vector<std::pair<double, double>> counts;
    if (options.menu.frameFunction.empty()) {
        return counts;
    }
    std::fprintf(stderr, "\rbench: one redraw at each size under callgrind        ");
    std::vector<std::pair<std::future<double>, std::future<double>>> pending;
    for (const WindowSize& size : redrawSizes) {
        const auto count = [&size](const Program& p) {
            return std::async(std::launch::async, [&p, &size] { return redrawInstructions(p, size); });
        };
        pending.emplace_back(count(options.floor), count(options.menu));
    }
    for (auto& [floor, menu] : pending) {
        counts.emplace_back(floor.get(), menu.get());
    }
    return counts;
}

std::string summary(const std::vector<double>& values, const char* unit)
{
    char text[96];
    std::snprintf(text, sizeof text, "%8.1f %s (%.1f-%.1f)", median(values), unit,
                  *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    return text;
}

void printTable(const std::vector<Pair>& pairs, const std::vector<std::pair<double, double>>& redraws,
                const Options& options, bool ahead)
{
    std::printf("%s\n", ahead ? "Timed runs under real-time scheduling (SCHED_FIFO)."
                              : "Timed runs under normal scheduling (real-time not permitted): other work on the "
                                "machine widens the spread.");
    std::printf("%zu pairs in ABBA order. floor, menu: median (min-max) of the runs. menu/floor: median of the\n"
                "per-pair ratios, its 95%% interval, and the spread of single pairs (robust standard deviation).\n"
                "One redraw in thousands of instructions (callgrind), which repeat exactly.\n\n",
                pairs.size());
    std::printf("| %-22s | %-28s | %-28s | %-10s | %-13s | %-6s |\n", "figure", "floor", options.menu.name.c_str(),
                "menu/floor", "95% interval", "spread");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(30, '-').c_str(),
                std::string(30, '-').c_str(), std::string(12, '-').c_str(), std::string(15, '-').c_str(),
                std::string(8, '-').c_str());
    for (const Figure& f : figures) {
        const std::vector<double> ratios = ratiosOf(pairs, f.field);
        char ratio[16];
        char scatter[16] = "";
        if (f.limit == 0) {
            std::snprintf(ratio, sizeof ratio, "%s", median(valuesOf(pairs, &Pair::menu, f.field)) == 0 ? "=" : "-");
        } else {
            std::snprintf(ratio, sizeof ratio, "%.3f", median(ratios));
            std::snprintf(scatter, sizeof scatter, "%.3f", spread(ratios));
        }
        std::printf("| %-22s | %-28s | %-28s | %-10s | %-13s | %-6s |\n", f.what,
                    summary(valuesOf(pairs, &Pair::floor, f.field), f.unit).c_str(),
                    summary(valuesOf(pairs, &Pair::menu, f.field), f.unit).c_str(), ratio,
                    f.timing ? intervalText(ratios).c_str() : "", scatter);
    }
    for (size_t i = 0; i < redraws.size(); ++i) {
        char ratio[16];
        std::snprintf(ratio, sizeof ratio, "%.3f", redraws[i].second / redraws[i].first);
        std::printf("| %-22s | %-28s | %-28s | %-10s | %-13s | %-6s |\n",
                    ("redraw at " + sizeName(redrawSizes[i])).c_str(),
                    summary({redraws[i].first / 1000}, "kIr").c_str(),
                    summary({redraws[i].second / 1000}, "kIr").c_str(), ratio, "", "");
    }
    if (redraws.empty()) {
        std::printf("\nRedraw not counted: the menu was given with no frame function.\n");
    }
}

// Prints each target with what was seen; true when the menu meets them all.
bool checkTargets(const std::vector<Pair>& pairs, const std::vector<std::pair<double, double>>& redraws,
                  const Options& options)
{
    bool all = true;
    std::printf("\n");
    const auto verdict = [&](const std::string& what, double seen, double limit, const std::string& note) {
        const bool met = seen <= limit;
        std::printf("check: %-34s %6.3f, at most %.2f: %s%s\n", what.c_str(), seen, limit, met ? "met" : "MISSED",
                    note.c_str());
        all = all && met;
    };
    for (const Figure& f : figures) {
        if (f.limit == 0) {
            const auto ticks = valuesOf(pairs, &Pair::menu, f.field);
            verdict(std::string(f.what) + ", menu's worst run", *std::max_element(ticks.begin(), ticks.end()), 0, "");
            continue;
        }
        const std::vector<double> ratios = ratiosOf(pairs, f.field);
        std::string note;
        if (f.timing) {
            note = " (95% interval " + intervalText(ratios) +
                   (clears(pairs, f) ? ")" : ", which does not clear the target: decided by the median)");
        }
        verdict(std::string(f.what) + ", menu/floor", median(ratios), f.limit, note);
    }
    for (size_t i = 0; i < redraws.size(); ++i) {
        verdict("redraw at " + sizeName(redrawSizes[i]) + ", menu/floor", redraws[i].second / redraws[i].first, 1.1,
                "");
    }
    if (redraws.empty()) {
        std::printf("check: redraw                             not counted: no frame function given\n");
    }
    std::printf("check: %zu pairs%s\n", pairs.size(),
                options.pairs > 0 ? ", as asked"
                : static_cast<int>(pairs.size()) < cap
                    ? ", stopped at the first checkpoint where every timing's interval cleared its target"
                    : ", the cap");
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const auto options = parseArguments(argc, argv);
        if (!options) {
            std::fprintf(stderr,
                         "usage: %s [--pairs N] [--check] [--raw FILE] FLOOR MENU [--menu TITLE FRAME|none COMMAND "
                         "[ARG...]]\n",
                         argv[0]);
            return 2;
        }
        std::FILE* raw = options->raw.empty() ? nullptr : std::fopen(options->raw.c_str(), "w");
        if (raw != nullptr) {
            std::fprintf(raw, "pair,order,floor first frame ms,floor idle ticks,floor close ms,floor peak MiB,"
                              "menu first frame ms,menu idle ticks,menu close ms,menu peak MiB\n");
        }
        const bool ahead = scheduleAhead(true);
        const std::vector<Pair> pairs = measurePairs(*options, raw);
        scheduleAhead(false);
        if (raw != nullptr) {
            std::fclose(raw);
        }
        const auto redraws = measureRedraws(*options);
        std::fprintf(stderr, "\r%60s\r", "");
        printTable(pairs, redraws, *options, ahead);
        return !options->check || checkTargets(pairs, redraws, *options) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\nmenu-bench: %s\n", e.what());
        return 1;
    }
}
