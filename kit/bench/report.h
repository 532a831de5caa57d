// What the benchmark prints: the table of figures, and each pair's figures as
// CSV, their columns from the table of figures.
#pragma once

#include "figures.h"

#include <string>

namespace bench {

// The table in Markdown: per figure the floor's and the menu's median
// (min-max), the median menu/floor ratio, a timing's 95% interval and the
// spread of single pairs; first, under what scheduling the runs ran.
std::string table(const Measurements& measured, bool ahead);

// Every figure's target, as a Markdown table ("| first frame | at most 1.05 times the floor's |"),
// which docs/benchmark.md holds as it is.
std::string targetsTable();

// "pair,order,floor first frame (ms),...,menu first frame (ms),...".
std::string csvHeader();
// Pair n: "3,floor-menu,63.712,0,8.101,81.4,...".
std::string csvRow(int n, const Pair& pair);

}  // namespace bench
