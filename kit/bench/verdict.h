// What --check decides: each figure of the table against its target.
#pragma once

#include "figures.h"

#include <string>
#include <vector>

namespace bench {

// One figure against its target, with the line that says so.
struct Check {
    const Figure* figure;
    bool met;
    std::string line;  // "first frame, menu/floor  1.019, at most 1.05: met (95% interval 0.995-1.035)"
};

// Every figure of the table against its target, in the table's order. A
// figure not measured (a redraw not counted) is said so and does not fail.
std::vector<Check> checkTargets(const Measurements& measured);

bool allMet(const std::vector<Check>& checks);

// Whether a timing's 95% interval lies wholly on one side of its target.
bool clears(const Figure& timing, const std::vector<Pair>& pairs);

// Whether every timing's interval clears its target: where the sequential
// check may stop.
bool everyTimingDecided(const std::vector<Pair>& pairs);

// The 95% interval of the median of these ratios as text: "low-high", or why there is none.
std::string intervalText(const std::vector<double>& ratios);

}  // namespace bench
