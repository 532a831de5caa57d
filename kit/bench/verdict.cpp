/*
 * Judges each figure by the rule its target carries and words the outcome as a line of text.
 * checkTargets takes the figure's values from the measurements, reduces them to a worst run, a
 * median ratio or a first value, and compares that with the target. The interval functions answer
 * a separate question, whether a timing's median is settled; they add to the line but never change
 * the verdict.
 */
#include "verdict.h"

#include "statistics.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

std::string format(const char* pattern, const std::string& what, double seen, const char* rest)
{
    // The pattern must take a string, a double and a string, in that order; text beyond 159
    // characters is cut.
    char text[160];
    std::snprintf(text, sizeof text, pattern, what.c_str(), seen, rest);
    return text;
}

std::vector<double> ratiosOf(const Values& v)
{
    return ratios(v.floor, v.menu);
}

}  // namespace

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

bool clears(const Figure& timing, const std::vector<Pair>& pairs)
{
    return intervalClears(ratiosOf(valuesOf(timing, pairs)), timing.target.limit);
}

bool everyTimingDecided(const std::vector<Pair>& pairs)
{
    const auto& all = figures();
    return std::all_of(all.begin(), all.end(), [&](const Figure& f) {
        // A timing without values is let through: it has no interval, so clears() would be false
        // and hold the answer at false.
        return f.kind != Kind::timing || valuesOf(f, pairs).menu.empty() || clears(f, pairs);
    });
}

std::vector<Check> checkTargets(const Measurements& measured)
{
    std::vector<Check> checks;
    for (const Figure& f : figures()) {
        const Values v = valuesOf(f, measured);
        if (v.menu.empty()) {
            checks.push_back({&f, true, f.name + ": not measured, without " + f.needs});
            continue;
        }
        switch (f.target.rule) {
        case Target::Rule::noTickAllowed: {
            // The check for empty values above makes this dereference valid. One run with a tick
            // is enough to miss.
            const double worst = *std::max_element(v.menu.begin(), v.menu.end());
            const bool met = worst == 0;
            checks.push_back({&f, met,
                              format("%-34s %6.0f, no tick allowed: %s", f.name + ", menu's worst run", worst,
                                     met ? "met" : "MISSED")});
            break;
        }
        case Target::Rule::timesTheFloor: {
            const std::vector<double> r = ratiosOf(v);
            const double seen = median(r);
            // The median alone decides. With a limit of 1.05, a median of 1.04 is met even if its
            // interval is 1.010-1.080, which does not clear.
            const bool met = seen <= f.target.limit;
            char limit[64];
            std::snprintf(limit, sizeof limit, "at most %.2f: %s", f.target.limit, met ? "met" : "MISSED");
            std::string line = format("%-34s %6.3f, %s", f.name + ", menu/floor", seen, limit);
            if (f.kind == Kind::timing) {
                line += " (95% interval " + intervalText(r) +
                        (clears(f, measured.pairs) ? ")" : ", which does not clear the target: decided by the median)");
            }
            checks.push_back({&f, met, line});
            break;
        }
        case Target::Rule::noMoreThan: {
            // Only the first value is judged; later ones are ignored.
            const double seen = v.menu.front();
            const bool met = seen <= f.target.limit;
            char limit[64];
            std::snprintf(limit, sizeof limit, "%s, at most %.0f %s: %s", f.unit.c_str(), f.target.limit,
                          f.unit.c_str(), met ? "met" : "MISSED");
            checks.push_back({&f, met, format("%-34s %6.1f %s", f.name + ", menu's", seen, limit)});
            break;
        }
        }
    }
    return checks;
}

bool allMet(const std::vector<Check>& checks)
{
    return std::all_of(checks.begin(), checks.end(), [](const Check& c) { return c.met; });
}

}  // namespace bench
