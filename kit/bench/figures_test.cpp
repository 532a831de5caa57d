// The benchmark's promises: every figure's target as docs/benchmark.md gives
// it, the table that the table of figures makes, so that a target changed in
// one and not the other fails; and each decided by the verdict just inside its
// limit (met) and just past it (missed), the others level.
#include "report.h"
#include "verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace bench;

constexpr auto noTick = Target::Rule::noTickAllowed;
constexpr auto noMoreThan = Target::Rule::noMoreThan;

TEST(Figures, AreTheTargetsTheDocsGive)
{
    std::ifstream in(BENCH_DOC);
    const std::string doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(doc.empty()) << "cannot read " << BENCH_DOC;
    EXPECT_NE(doc.find(targetsTable()), std::string::npos)
        << BENCH_DOC << " does not give the targets of kit/bench/figures.cpp; they are:\n"
        << targetsTable();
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
        for (double Run::*field :
             {&Run::firstFrameMs, &Run::closeMs, &Run::peakMiB, &Run::webFirstFrameMs, &Run::firefoxFirstFrameMs}) {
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
    for (const Figure& f : figures()) {
        SCOPED_TRACE(f.name);
        const Target::Rule rule = f.target.rule;
        const double floor = rule == noTick ? 0 : rule == noMoreThan ? 1 : 1000;
        const double inside = rule == noTick ? 0 : floor * f.target.limit * 0.999;
        const double past = rule == noTick ? 1 : floor * f.target.limit * 1.001;
        const std::vector<Check> met = checkTargets(levelBut(f, floor, inside));
        EXPECT_TRUE(checkOf(met, f).met) << checkOf(met, f).line;
        EXPECT_TRUE(allMet(met));
        const std::vector<Check> missed = checkTargets(levelBut(f, floor, past));
        EXPECT_FALSE(checkOf(missed, f).met) << checkOf(missed, f).line;
        EXPECT_EQ(std::count_if(missed.begin(), missed.end(), [](const Check& c) { return !c.met; }), 1)
            << "only " << f.name << " past its limit";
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

// The zip's size in kB of 1000 bytes, as its target is: 25 000 bytes meet
// 25 kB and 25 001 miss it (in KiB both would be 24.4); a zip that is not
// there is named.
TEST(Figures, TheZipsSizeIsInKilobytesOfAThousandBytes)
{
    const std::string zip = ::testing::TempDir() + "figures-test.zip";
    const Figure& size =
        *std::find_if(figures().begin(), figures().end(), [](const Figure& f) { return f.name == "web zip"; });
    for (const auto& [bytes, met] : {std::pair<size_t, bool>{25000, true}, {25001, false}}) {
        std::ofstream(zip, std::ios::binary) << std::string(bytes, 'z');
        Measurements m = levelBut(figures().front(), 100, 100);
        m.sizes = sizesOf(zip);
        EXPECT_EQ(m.sizes.webZipKB, static_cast<double>(bytes) / 1000);
        EXPECT_EQ(checkOf(checkTargets(m), size).met, met) << bytes << " bytes";
    }
    std::remove(zip.c_str());
    try {
        (void)sizesOf(zip);
        ADD_FAILURE() << "a zip that is not there was given a size";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(zip), std::string::npos) << e.what();
    }
}

// A benchmark without the web build (no --web) leaves its figures out: said
// so, failing nothing, and not holding back the sequential check's stop.
TEST(Figures, ThoseOfAWebBuildNotGivenAreNotMeasuredAndHoldNothingBack)
{
    Measurements m = levelBut(figures().front(), 100, 100);
    for (Pair& p : m.pairs) {
        p.floor.webFirstFrameMs = p.menu.webFirstFrameMs = notMeasured;
        p.floor.firefoxFirstFrameMs = p.menu.firefoxFirstFrameMs = notMeasured;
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
