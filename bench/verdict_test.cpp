// The benchmark's verdict on measured runs: it fails a menu that is plainly
// slower and passes the floor against itself.
//
// With a handful of pairs there is no interval (it needs six) and each timing
// is decided by the median of a handful of ratios, whose single pairs scatter
// by 0.06 to 0.2 (docs/benchmark.md): two separate runs of the floor would
// miss the first frame's 1.05 in one try of a few. So the floor is measured
// against itself in the strict sense, each pair holding one run of it on
// both sides: every ratio is 1 whatever the machine does, and the verdict
// must pass it. The slower menu starts 50 ms late, some 60 to 80% of the
// floor's first frame, far past any scatter. Four pairs, two rounds of ABBA:
// about 15 s.
#include <gtest/gtest.h>

#include "menu.h"
#include "runs.h"
#include "verdict.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace bench;

const Program theFloor{"floor", {FLOOR_BINARY}, "Floor", ""};
constexpr int pairs = 4;

std::string linesOf(const std::vector<Check>& checks)
{
    std::string text;
    for (const Check& c : checks) {
        text += c.line + "\n";
    }
    return text;
}

TEST(Verdict, FailsAMenuThatStarts50MillisecondsLate)
{
    const Program late{"menu", {LATE_START_BINARY, GAME_MENU_BINARY}, menu::windowTitle, ""};
    Measurements measured;
    measured.pairs = measurePairs(theFloor, late, pairs, [](int, const Pair&) {});
    const std::vector<Check> checks = checkTargets(measured);
    EXPECT_FALSE(allMet(checks)) << linesOf(checks);
    const auto firstFrame =
        std::find_if(checks.begin(), checks.end(), [](const Check& c) { return c.figure->name == "first frame"; });
    ASSERT_NE(firstFrame, checks.end());
    EXPECT_FALSE(firstFrame->met) << linesOf(checks);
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
