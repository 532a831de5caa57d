/*
 * Turns measurements into text: Markdown tables of results and targets, and CSV lines. Each is
 * built by walking figures(), so that table's order sets the rows and columns. The CSV header and
 * rows are made apart and line up only while both keep the same loops and the same filter.
 */
#include "report.h"

#include "statistics.h"
#include "verdict.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

// Median (min-max).
std::string summary(const std::vector<double>& values, const std::string& unit)
{
    // Values must not be empty, as the iterators to the least and greatest are dereferenced. In
    // table, figures without menu values are skipped first, and ratios throws if the floor's count
    // differs.
    char text[96];
    std::snprintf(text, sizeof text, "%8.1f %s (%.1f-%.1f)", median(values), unit.c_str(),
                  *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    return text;
}

std::string row(const std::string& figure, const std::string& floor, const std::string& menu, const std::string& ratio,
                const std::string& interval, const std::string& spread)
{
    char text[256];
    std::snprintf(text, sizeof text, "| %-22s | %-28s | %-28s | %-10s | %-13s | %-6s |\n", figure.c_str(),
                  floor.c_str(), menu.c_str(), ratio.c_str(), interval.c_str(), spread.c_str());
    return text;
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::string table(const Measurements& measured, bool ahead)
{
    std::string text = ahead ? "Timed runs under real-time scheduling (SCHED_FIFO).\n"
                             : "Timed runs under normal scheduling (real-time not permitted): other work on the "
                               "machine widens the spread.\n";
    text += std::to_string(measured.pairs.size()) +
            " pairs in ABBA order. floor, menu: median (min-max) of the runs. menu/floor: median of the\n"
            "per-pair ratios, its 95% interval, and the spread of single pairs (robust standard deviation).\n"
            "One redraw in thousands of instructions (callgrind), which repeat exactly. The web build's page\n"
            "against a floor page in headless Chromium, under normal scheduling; its zip's size.\n\n";
    text += row("figure", "floor", "menu", "menu/floor", "95% interval", "spread");
    // Each run of dashes is its column's width in row plus the two spaces around the cell: 22 + 2
    // = 24.
    text += "|" + std::string(24, '-') + "|" + std::string(30, '-') + "|" + std::string(30, '-') + "|" +
            std::string(12, '-') + "|" + std::string(15, '-') + "|" + std::string(8, '-') + "|\n";
    // Kept back until the rows are done, since a line among them would break the Markdown table;
    // the leading newline makes the blank line after the last row.
    std::string unmeasured;
    for (const Figure& f : figures()) {
        const Values v = valuesOf(f, measured);
        if (v.menu.empty()) {
            unmeasured += "\nNot measured, without " + f.needs + ": " + f.name + ".";
            continue;
        }
        if (f.kind == Kind::size) {
            char size[32];
            std::snprintf(size, sizeof size, "%8.1f %s", v.menu.front(), f.unit.c_str());
            text += row(f.name, "", size, "", "", "");
            continue;
        }
        const std::vector<double> r = ratios(v.floor, v.menu);
        std::string ratio;
        std::string scatter;
        if (f.target.rule == Target::Rule::noTickAllowed) {
            // Against a floor of 0 ticks a ratio is only 1 or infinite, so a sign stands in. The
            // menu's median picks it: ticks of 0, 0 and 1 still give "=", and the range beside it
            // shows the 1.
            ratio = median(v.menu) == 0 ? "=" : "-";
        } else {
            ratio = number(median(r));
            // A count is a single pair of numbers, whose spread would come out as 0.
            if (f.kind != Kind::count) {
                scatter = number(spread(r));
            }
        }
        text += row(f.name, summary(v.floor, f.unit), summary(v.menu, f.unit), ratio,
                    f.kind == Kind::timing ? intervalText(r) : "", scatter);
    }
    return unmeasured.empty() ? text : text + unmeasured + "\n";
}

std::string targetsTable()
{
    // The figures test looks for this whole text in the document, so new wording here must go
    // there too. %g drops trailing zeros: a limit of 25.0 reads "25".
    std::string text = "| figure | target |\n|---|---|\n";
    for (const Figure& f : figures()) {
        char target[96];
        switch (f.target.rule) {
        case Target::Rule::timesTheFloor:
            std::snprintf(target, sizeof target, "at most %g times the floor's", f.target.limit);
            break;
        case Target::Rule::noTickAllowed:
            std::snprintf(target, sizeof target, "no clock tick in any of the menu's runs");
            break;
        case Target::Rule::noMoreThan:
            std::snprintf(target, sizeof target, "at most %g %s", f.target.limit, f.unit.c_str());
            break;
        }
        text += "| " + f.name + " | " + target + " |\n";
    }
    return text;
}

std::string csvHeader()
{
    std::string text = "pair,order";
    for (const char* side : {"floor", "menu"}) {
        for (const Figure& f : figures()) {
            // A figure without a field has no value per run, so it gets no column.
            if (f.field != nullptr) {
                text += std::string(",") + side + " " + f.name + " (" + f.unit + ")";
            }
        }
    }
    return text + "\n";
}

std::string csvRow(int n, const Pair& pair)
{
    std::string text = std::to_string(n) + (floorFirst(n) ? ",floor-menu" : ",menu-floor");
    // The floor's columns come first, as in the header, even for a pair whose menu ran first.
    for (const Run* run : {&pair.floor, &pair.menu}) {
        for (const Figure& f : figures()) {
            if (f.field != nullptr) {
                char value[32];
                std::snprintf(value, sizeof value, ",%.6g", run->*f.field);
                text += value;
            }
        }
    }
    return text + "\n";
}

}  // namespace bench
