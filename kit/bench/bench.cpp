// Measures the menu against the floor: timed runs in ABBA pairs, then one
// redraw of each under callgrind; prints the table and, with --check, the
// verdict, exiting 1 when the menu misses a target. docs/benchmark.md says
// how it measures and decides.
//
//   menu-bench [--check] [PAIRS] [--raw FILE] [--web PAGE ZIP] [--menu TITLE FRAME|none COMMAND [ARG...]]
//
// PAIRS: a fixed number of pairs. Without it, 20; with --check, as many as the
// timings' intervals need, looked at every 20 pairs, at most 160.
// --raw: each pair's figures to FILE, as CSV.
// --web: the web build's page and zip (script/web), measured too: each run
// followed by one of its page, or the floor's page, in headless Chromium.
// --menu: COMMAND in the menu's place, its window titled TITLE, its redraw
// counted in the function FRAME (a callgrind pattern) or not at all (none).
#include "bench_settings.h"
#include "floor_settings.h"
#include "project_settings.h"
#include "report.h"
#include "runs.h"
#include "statistics.h"
#include "verdict.h"

#include "harness.h"
#include "menu.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

using namespace bench;
namespace fs = std::filesystem;

namespace {

const Program theFloor{"floor", {FLOOR_PROGRAM}, "Floor", "*drawFrame()", BENCH_WEB_FLOOR};

struct Options {
    int pairs = 0;  // 0: chosen by the rule
    bool check = false;
    std::string raw;
    std::string webZip;
    Program menu{"menu", {PROJECT_PROGRAM}, menu::windowTitle, "display()", ""};
};

const char* const usage = "[--check] [PAIRS] [--raw FILE] [--web PAGE ZIP] [--menu TITLE FRAME|none COMMAND [ARG...]]";

std::optional<Options> parseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            options.check = true;
        } else if (arg == "--raw" && i + 1 < argc) {
            options.raw = argv[++i];
        } else if (arg == "--web" && i + 2 < argc) {
            options.menu.webPage = fs::absolute(argv[++i]).string();
            options.webZip = argv[++i];
        } else if (arg == "--menu" && i + 3 < argc) {
            options.menu.title = argv[i + 1];
            options.menu.frameFunction = std::string(argv[i + 2]) == "none" ? "" : argv[i + 2];
            options.menu.command.assign(argv + i + 3, argv + argc);
            // Absolute, since callgrind is given it as an argument.
            options.menu.command[0] = harness::programPath(options.menu.command[0]);
            break;
        } else if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos && options.pairs == 0) {
            const long pairs = std::strtol(arg.c_str(), nullptr, 10);
            if (pairs < 1 || pairs > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
            options.pairs = static_cast<int>(pairs);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// At a checkpoint: each timing's median ratio and interval, and whether every
// one is decided.
bool decidedAt(const std::vector<Pair>& pairs)
{
    std::fprintf(stderr, "\rbench: after %zu pairs:", pairs.size());
    for (const Figure& f : figures()) {
        const Values v = valuesOf(f, pairs);
        if (f.kind == Kind::timing && !v.menu.empty()) {
            const std::vector<double> r = ratios(v.floor, v.menu);
            std::fprintf(stderr, " %s %.3f (%s)%s;", f.name.c_str(), median(r), intervalText(r).c_str(),
                         clears(f, pairs) ? "" : " undecided");
        }
    }
    std::fprintf(stderr, "\n");
    return everyTimingDecided(pairs);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const auto options = parseArguments(argc, argv);
        if (!options) {
            std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
            return 2;
        }
        for (const std::string& file : {options->menu.webPage, options->webZip}) {
            if (!file.empty() && !fs::is_regular_file(file)) {
                std::fprintf(stderr, "menu-bench: --web: no file %s (script/web builds the web build)\n", file.c_str());
                return 2;
            }
        }
        const bool sequential = options->check && options->pairs == 0;
        if (sequential) {
            std::fprintf(stderr,
                         "bench: pairs until every timing is decided, at most %d: up to about 10 minutes "
                         "on 15 cores\n",
                         cap);
        }
        std::ostringstream against;
        for (const std::string& word : options->menu.command) {
            against << (against.tellp() > 0 ? " " : "") << word;
        }
        std::fprintf(stderr, "bench: %s against %s; load average %s\n", FLOOR_PROGRAM, against.str().c_str(),
                     loadAverage().c_str());

        std::ofstream raw;
        if (!options->raw.empty()) {
            raw.open(options->raw);
            raw << csvHeader() << std::flush;
        }
        const int most = options->pairs > 0 ? options->pairs : sequential ? cap : tablePairs;
        Measurements measured;
        std::unique_ptr<WebRuns> web;
        std::unique_ptr<WebRuns> firefox;
        if (!options->webZip.empty()) {
            measured.sizes = sizesOf(options->webZip);
            web = std::make_unique<WebRuns>(BENCH_WEB_DRIVER, BENCH_LIB_SH);
            firefox = std::make_unique<WebRuns>(BENCH_WEB_DRIVER, BENCH_LIB_SH, "firefox");
        }
        const bool ahead = scheduleAhead(true);
        measured.pairs = measurePairs(
            theFloor, options->menu, most,
            [&](int n, const Pair& p) {
                if (raw.is_open()) {
                    raw << csvRow(n, p) << std::flush;
                }
            },
            sequential ? decidedAt : std::function<bool(const std::vector<Pair>&)>(), web.get(), firefox.get());
        web.reset();
        firefox.reset();
        scheduleAhead(false);
        measured.redraws = measureRedraws(theFloor, options->menu, BENCH_VALGRIND);
        std::printf("%s", table(measured, ahead).c_str());
        if (!options->check) {
            return 0;
        }
        const std::vector<Check> checks = checkTargets(measured);
        std::printf("\n");
        for (const Check& c : checks) {
            std::printf("check: %s\n", c.line.c_str());
        }
        const int n = static_cast<int>(measured.pairs.size());
        std::printf("check: %d pairs%s\n", n,
                    options->pairs > 0 ? ", as asked"
                    : n < cap ? ", stopped at the first checkpoint where every timing's interval cleared its target"
                              : ", the cap");
        return allMet(checks) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\nmenu-bench: %s\n", e.what());
        return 1;
    }
}
