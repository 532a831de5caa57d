// The benchmark's promises, pinned: every figure of the table with its rule
// and limit, as docs/benchmark.md gives them, each decided by the verdict just
// inside its limit (met) and just past it (missed), the others level.
#include "report.h"
#include "verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace bench;

struct Pinned {
    const char* name;
    Target::Rule rule;
    double limit;  // timesTheFloor: the largest menu/floor ratio met; noMoreThan: the largest value
};

constexpr auto timesTheFloor = Target::Rule::timesTheFloor;
constexpr auto noTick = Target::Rule::noTickAllowed;
constexpr auto noMoreThan = Target::Rule::noMoreThan;

const std::vector<Pinned> pinned = {
    {"first frame", timesTheFloor, 1.05},
    {"idle CPU over 1 s", noTick, 0},
    {"close to exit", timesTheFloor, 1.5},
    {"peak resident memory", timesTheFloor, 1.02},
    {"redraw at 640x480", timesTheFloor, 1.10},
    {"redraw at 1280x960", timesTheFloor, 1.10},
    {"redraw at 2560x1920", timesTheFloor, 1.10},
    {"web first frame", timesTheFloor, 1.2},
    {"web zip", noMoreThan, 25},
};

TEST(Figures, AreThePinnedOnesWithTheirRulesAndLimits)
{
    ASSERT_EQ(figures().size(), pinned.size()) << "a figure added or taken away: pin it here and in docs/benchmark.md";
    for (size_t i = 0; i < pinned.size(); ++i) {
        const Figure& f = figures()[i];
        EXPECT_EQ(f.name, pinned[i].name) << "figure " << i;
        EXPECT_EQ(f.target.rule, pinned[i].rule) << f.name;
        if (pinned[i].rule != noTick) {
            EXPECT_DOUBLE_EQ(f.target.limit, pinned[i].limit) << f.name << ": its limit";
        }
    }
}

// Ten pairs of runs, every count and every size, the menu level with the
// floor (a size at 1) but in this figure, where each of the menu's values is
// `menu` against the floor's `floor`; for the idle ticks, only the menu's
// last run has `menu`.
Measurements levelBut(const Figure& figure, double floor, double menu)
{
    Measurements m;
    m.sizes.webZipKB = figure.shipped == &Sizes::webZipKB ? menu : 1;
    for (int i = 0; i < 10; ++i) {
        Pair p;
        for (double Run::*field : {&Run::firstFrameMs, &Run::closeMs, &Run::peakMiB, &Run::webFirstFrameMs}) {
            p.floor.*field = p.menu.*field = 100;
        }
        if (figure.field != nullptr) {
            p.floor.*figure.field = floor;
            p.menu.*figure.field = figure.target.rule == noTick && i < 9 ? floor : menu;
        }
        m.pairs.push_back(p);
    }
    for (const Figure& f : figures()) {
        if (f.kind == Kind::count) {
            m.redraws[f.name] = f.name == figure.name ? std::pair{floor, menu} : std::pair{1000.0, 1000.0};
        }
    }
    return m;
}

const Check& checkOf(const std::vector<Check>& checks, const Figure& figure)
{
    return *std::find_if(checks.begin(), checks.end(), [&](const Check& c) { return c.figure == &figure; });
}

TEST(Figures, EachIsMetJustInsideItsLimitAndMissedJustPastIt)
{
    for (const Pinned& p : pinned) {
        SCOPED_TRACE(p.name);
        const auto found =
            std::find_if(figures().begin(), figures().end(), [&](const Figure& f) { return f.name == p.name; });
        ASSERT_NE(found, figures().end());
        const double floor = p.rule == noTick ? 0 : p.rule == noMoreThan ? 1 : 1000;
        const double inside = p.rule == noTick ? 0 : floor * p.limit * 0.999;
        const double past = p.rule == noTick ? 1 : floor * p.limit * 1.001;
        const std::vector<Check> met = checkTargets(levelBut(*found, floor, inside));
        EXPECT_TRUE(checkOf(met, *found).met) << checkOf(met, *found).line;
        EXPECT_TRUE(allMet(met));
        const std::vector<Check> missed = checkTargets(levelBut(*found, floor, past));
        EXPECT_FALSE(checkOf(missed, *found).met) << checkOf(missed, *found).line;
        EXPECT_EQ(std::count_if(missed.begin(), missed.end(), [](const Check& c) { return !c.met; }), 1)
            << "only " << p.name << " past its limit";
    }
}

TEST(Figures, TheFloorsTicksAreNotTheMenus)
{
    const Figure& idle =
        *std::find_if(figures().begin(), figures().end(), [](const Figure& f) { return f.target.rule == noTick; });
    Measurements m = levelBut(idle, 0, 0);
    m.pairs.front().floor.idleTicks = 3;
    EXPECT_TRUE(checkOf(checkTargets(m), idle).met);
}

// A benchmark without the web build (no --web) leaves its figures out: said
// so, failing nothing, and not holding back the sequential check's stop.
TEST(Figures, ThoseOfAWebBuildNotGivenAreNotMeasuredAndHoldNothingBack)
{
    Measurements m = levelBut(figures().front(), 100, 100);
    for (Pair& p : m.pairs) {
        p.floor.webFirstFrameMs = p.menu.webFirstFrameMs = notMeasured;
    }
    m.sizes.webZipKB = notMeasured;
    const std::vector<Check> checks = checkTargets(m);
    EXPECT_TRUE(allMet(checks));
    for (const Figure& f : figures()) {
        if (f.needs == "the web build (--web)") {
            EXPECT_EQ(checkOf(checks, f).line, f.name + ": not measured, without the web build (--web)");
            EXPECT_NE(table(m, true).find("Not measured, without the web build (--web): " + f.name + "."),
                      std::string::npos)
                << table(m, true);
        }
    }
    EXPECT_TRUE(everyTimingDecided(m.pairs));
}

}  // namespace
