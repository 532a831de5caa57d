// The benchmark's verdict on measured runs: it fails a menu that is plainly
// slower and passes the floor against itself.
//
// With a handful of pairs there is no interval (it needs six) and each timing
// is decided by the median of a handful of ratios, whose single pairs scatter
// by 0.06 to 0.2 (docs/benchmark.md): two separate runs of the floor would
// miss the first frame's 1.05 in one try of a few. So the floor is measured
// against itself in the strict sense, each pair holding one run of it on
// both sides: every ratio is 1 whatever the machine does, and the verdict
// must pass it. The slower menu starts late by four times the floor's first
// frame, as two runs of the floor measure it just before: a fixed delay
// drowns in the scatter of a busy machine (50 ms, on another suite's load,
// was seen at 0.86 to 1.05 of the floor in four pairs), while a menu that
// starts four first frames late is some five times slower than a floor
// measured with it, whatever the load, and a floor that slows threefold
// after it was measured still leaves it past 1.5. Four pairs, two rounds of
// ABBA: about 20 s on an idle machine; beside four other suites the floor's
// first frame was seen at 769 ms, the late menu at 21.7 times the floor, in
// 39 s.
#include <gtest/gtest.h>

#include "bench_settings.h"
#include "floor_settings.h"
#include "menu.h"
#include "project_settings.h"
#include "runs.h"
#include "verdict.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace bench;

const Program theFloor{"floor", {FLOOR_PROGRAM}, "Floor", "", ""};
constexpr int pairs = 4;

std::string linesOf(const std::vector<Check>& checks)
{
    std::string text;
    for (const Check& c : checks) {
        text += c.line + "\n";
    }
    return text;
}

TEST(Verdict, FailsAMenuThatStartsFourFloorsFirstFramesLate)
{
    const double floorsFirstFrame = std::max(measure(theFloor).firstFrameMs, measure(theFloor).firstFrameMs);
    // At most 2 s, so that the test stays well inside its time on a machine
    // so loaded that the floor's first frame takes half a second or more.
    const long delayMs = std::min(2000L, std::lround(4 * floorsFirstFrame));
    std::cout << "the floor's first frame: " << floorsFirstFrame << " ms; the menu starts " << delayMs << " ms late\n";
    const Program late{"menu", {BENCH_LATE_START, std::to_string(delayMs), PROJECT_PROGRAM}, menu::windowTitle, "", ""};
    Measurements measured;
    measured.pairs = measurePairs(theFloor, late, pairs, [](int, const Pair&) {});
    const std::vector<Check> checks = checkTargets(measured);
    EXPECT_FALSE(allMet(checks)) << linesOf(checks);
    const auto firstFrame =
        std::find_if(checks.begin(), checks.end(), [](const Check& c) { return c.figure->name == "first frame"; });
    ASSERT_NE(firstFrame, checks.end());
    EXPECT_FALSE(firstFrame->met) << linesOf(checks);
    std::cout << firstFrame->line << "\n";
}

TEST(Verdict, PassesTheFloorAgainstItself)
{
    Measurements measured;
    for (int i = 0; i < pairs; ++i) {
        const bench::Run run = measure(theFloor);  // not the test's own Run()
        measured.pairs.push_back({run, run});
    }
    const std::vector<Check> checks = checkTargets(measured);
    EXPECT_TRUE(allMet(checks)) << linesOf(checks);
}

}  // namespace
