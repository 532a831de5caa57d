/*
 * Holds the benchmark's table of figures and reads a figure's values out of what was measured. A
 * row finds its data by a member pointer into Run or Sizes or, for a count, by its name as the key
 * into the redraws. valuesOf follows that pointer or key, and returns empty Values for a figure
 * that was not measured.
 */
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <stdexcept>

namespace bench {

bool floorFirst(int n)
{
    // Pairs 1 and 2 thus run floor, menu, menu, floor.
    return n % 2 == 1;
}

std::string sizeName(const WindowSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

namespace {

// A figure of every timed run; `needs` what the runs may go without.
Figure ofTheRuns(const std::string& name, const std::string& unit, Kind kind, Target target, double Run::*field,
                 const std::string& needs = "")
{
    return {name, unit, kind, target, field, {0, 0}, nullptr, needs};
}

Figure redrawAt(WindowSize size, Target target)
{
    // The name doubles as the key valuesOf looks up in the redraws, so whatever fills that map
    // must use the same one, such as "redraw at 640x480".
    return {"redraw at " + sizeName(size), "kIr", Kind::count, target, nullptr, size, nullptr, "a frame function"};
}

Figure shipped(const std::string& name, const std::string& unit, Target target, double Sizes::*size,
               const std::string& needs)
{
    return {name, unit, Kind::size, target, nullptr, {0, 0}, size, needs};
}

}  // namespace

const std::vector<Figure>& figures()
{
    // The redraw is counted at three sizes: the clear grows with the area, the glyphs do not.
    static const std::vector<Figure> table = {
        ofTheRuns("first frame", "ms", Kind::timing, atMost(1.05), &Run::firstFrameMs),
        ofTheRuns("idle CPU over 1 s", "ticks", Kind::steady, noTickAllowed, &Run::idleTicks),
        ofTheRuns("close to exit", "ms", Kind::timing, atMost(1.5), &Run::closeMs),
        ofTheRuns("peak resident memory", "MiB", Kind::steady, atMost(1.02), &Run::peakMiB),
        redrawAt({640, 480}, atMost(1.1)),
        redrawAt({1280, 960}, atMost(1.1)),
        redrawAt({2560, 1920}, atMost(1.1)),
        // The web build's page against the floor page, in headless Chromium and in
        // Firefox ESR on an Xvfb of its own (script/web builds both pages).
        ofTheRuns("web first frame", "ms", Kind::timing, atMost(1.2), &Run::webFirstFrameMs, "the web build (--web)"),
        ofTheRuns("Firefox first frame", "ms", Kind::timing, atMost(1.2), &Run::firefoxFirstFrameMs,
                  "the web build (--web)"),
        shipped("web zip", "kB", noMoreThan(25), &Sizes::webZipKB, "the web build (--web)"),
    };
    return table;
}

Values valuesOf(const Figure& figure, const std::vector<Pair>& pairs)
{
    Values v;
    const auto unmeasured = [&](const Pair& p) {
        return std::isnan(p.floor.*figure.field) || std::isnan(p.menu.*figure.field);
    };
    // The null check comes first because unmeasured dereferences the field. One NaN in either run
    // of one pair drops the whole figure, so floor and menu keep equal lengths and index i means
    // the same pair in both.
    if (figure.field == nullptr || std::any_of(pairs.begin(), pairs.end(), unmeasured)) {
        return v;
    }
    std::transform(pairs.begin(), pairs.end(), std::back_inserter(v.floor),
                   [&](const Pair& p) { return p.floor.*figure.field; });
    std::transform(pairs.begin(), pairs.end(), std::back_inserter(v.menu),
                   [&](const Pair& p) { return p.menu.*figure.field; });
    return v;
}

Values valuesOf(const Figure& figure, const Measurements& measured)
{
    if (figure.kind == Kind::size) {
        const double size = measured.sizes.*figure.shipped;
        // The floor's list stays empty, so a size has no ratio to take.
        return std::isnan(size) ? Values{} : Values{{}, {size}};
    }
    if (figure.kind != Kind::count) {
        return valuesOf(figure, measured.pairs);
    }
    const auto found = measured.redraws.find(figure.name);
    if (found == measured.redraws.end()) {
        return {};
    }
    return {{found->second.first}, {found->second.second}};
}

Sizes sizesOf(const std::string& webZip)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(webZip, error);
    if (error) {
        throw std::runtime_error("cannot read the size of " + webZip + ": " + error.message());
    }
    Sizes sizes;
    // Converted before dividing to keep the fraction: 25400 bytes give 25.4, over a limit of 25,
    // where integer division would give 25 and meet it.
    sizes.webZipKB = static_cast<double>(bytes) / 1000;
    return sizes;
}

}  // namespace bench
