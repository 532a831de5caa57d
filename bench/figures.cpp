/*
 * Holds the table of what the benchmark measures and picks each figure's floor and menu values out
 * of the results. Per-run figures are read from the pairs through a member pointer, redraw counts
 * by the figure's name.
 */
#include "figures.h"

#include <algorithm>
#include <iterator>

namespace bench {

std::string sizeName(const WindowSize& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

namespace {

Figure redrawAt(WindowSize size, Target target)
{
    // The name is also the key into the redraw counts, so they must be stored under the same text,
    // such as "redraw at 640x480".
    return {"redraw at " + sizeName(size), "kIr", Kind::count, target, nullptr, size};
}

}  // namespace

const std::vector<Figure>& figures()
{
    // The redraw is counted at three sizes: the clear grows with the area, the glyphs do not.
    static const std::vector<Figure> table = {
        {"first frame", "ms", Kind::timing, atMost(1.05), &Run::firstFrameMs},
        {"idle CPU over 1 s", "ticks", Kind::steady, noTickAllowed, &Run::idleTicks},
        {"close to exit", "ms", Kind::timing, atMost(1.5), &Run::closeMs},
        {"peak resident memory", "MiB", Kind::steady, atMost(1.02), &Run::peakMiB},
        redrawAt({640, 480}, atMost(1.1)),
        redrawAt({1280, 960}, atMost(1.1)),
        redrawAt({2560, 1920}, atMost(1.1)),
    };
    return table;
}

Values valuesOf(const Figure& figure, const std::vector<Pair>& pairs)
{
    Values v;
    // Redraw figures have no field, and reading through a null member pointer is undefined.
    if (figure.field == nullptr) {
        return v;
    }
    // Both lists keep the order of the pairs, so equal indexes belong to one pair.
    std::transform(pairs.begin(), pairs.end(), std::back_inserter(v.floor),
                   [&](const Pair& p) { return p.floor.*figure.field; });
    std::transform(pairs.begin(), pairs.end(), std::back_inserter(v.menu),
                   [&](const Pair& p) { return p.menu.*figure.field; });
    return v;
}

Values valuesOf(const Figure& figure, const Measurements& measured)
{
    if (figure.kind != Kind::count) {
        return valuesOf(figure, measured.pairs);
    }
    const auto found = measured.redraws.find(figure.name);
    // A redraw without a count gives two empty lists, not zeros.
    if (found == measured.redraws.end()) {
        return {};
    }
    return {{found->second.first}, {found->second.second}};
}

}  // namespace bench
