// What the benchmark measures and what --check asks of each: one table of
// figures, from which the report's rows, the CSV's columns and the verdict's
// targets all come. A new figure is a row in figures() and its measurement:
// for a figure of the timed runs, a field of Run and the code in runs.cpp
// that fills it; for a size, a field of Sizes and the code in bench.cpp that
// fills it; docs/benchmark.md says how.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

constexpr double notMeasured = std::numeric_limits<double>::quiet_NaN();

// One timed run of one program: natively, and of its web page when the web
// build is measured.
struct Run {
    double firstFrameMs = 0;
    double idleTicks = 0;
    double closeMs = 0;
    double peakMiB = 0;
    double webFirstFrameMs = notMeasured;
    double firefoxFirstFrameMs = notMeasured;  // the web page's, in Firefox ESR
};

// The sizes of what the menu ships, measured once; the floor ships nothing.
struct Sizes {
    double webZipKB = notMeasured;
};

// The sizes of the web build's zip (a file), in kB of 1000 bytes as the
// targets are; throws naming the file when it cannot be read.
Sizes sizesOf(const std::string& webZip);

// One run of each, back to back.
struct Pair {
    Run floor;
    Run menu;
};

// Pair n (from 1) runs the floor first when n is odd: ABBA order, so that
// neither always goes first.
bool floorFirst(int n);

struct WindowSize {
    int width;
    int height;
};

std::string sizeName(const WindowSize& size);  // "640x480"

// What --check asks of a figure.
struct Target {
    enum class Rule {
        timesTheFloor,  // the median of the menu/floor ratios at most `limit`
        noTickAllowed,  // not one clock tick in any of the menu's runs
        noMoreThan,     // the menu's value at most `limit`, in the figure's unit
    };
    Rule rule;
    double limit;
};

constexpr Target atMost(double times)
{
    return {Target::Rule::timesTheFloor, times};
}
constexpr Target noTickAllowed{Target::Rule::noTickAllowed, 0};
constexpr Target noMoreThan(double limit)
{
    return {Target::Rule::noMoreThan, limit};
}

enum class Kind {
    timing,  // of every timed run, varying from pair to pair: its 95% interval is shown and, without a pair
             // count, measured until it clears the target
    steady,  // of every timed run, barely varying: decided as it stands
    count,   // one redraw's instructions under callgrind at a window size, which repeat exactly
    size,    // of what the menu ships, measured once
};

struct Figure {
    std::string name;  // in the table, the CSV's header and the check
    std::string unit;
    Kind kind;
    Target target;
    double Run::*field = nullptr;      // timing and steady: where a run holds it
    WindowSize size{0, 0};             // count: the window's size
    double Sizes::*shipped = nullptr;  // size: where the sizes hold it
    std::string needs;                 // what a benchmark may go without, which the figure is not measured without
};

const std::vector<Figure>& figures();

// Everything one benchmark measured: the pairs of timed runs, and one
// redraw's thousands of instructions (kIr) by figure, the floor's and the
// menu's, for each count taken.
struct Measurements {
    std::vector<Pair> pairs;
    std::map<std::string, std::pair<double, double>> redraws;
    Sizes sizes;
};

// One figure's values, the floor's and the menu's: one for each pair, one
// count each, or the menu's size alone; none when the figure was not measured.
struct Values {
    std::vector<double> floor;
    std::vector<double> menu;
};

Values valuesOf(const Figure& figure, const Measurements& measured);
Values valuesOf(const Figure& figure, const std::vector<Pair>& pairs);

}  // namespace bench
