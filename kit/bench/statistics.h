// The benchmark's statistics: the median of per-pair ratios, a 95% interval
// for it that holds whatever the ratios' distribution, and how far single
// pairs scatter around it.
#pragma once

#include <optional>
#include <vector>

namespace bench {

double median(std::vector<double> values);

// A distribution-free 95% interval for the median of some values, from their
// order statistics: with n values, the k-th smallest to the k-th largest, k
// the largest with P(Binomial(n, 1/2) < k) <= 2.5%. It covers the median at
// least 95% of the time whatever the distribution. Under six values no k
// qualifies: there is none.
struct Interval {
    double low;
    double high;
};
std::optional<Interval> medianInterval(std::vector<double> values);

// Whether the median's interval lies wholly on one side of a target: at or
// under it, or over it. False when there is no interval.
bool intervalClears(const std::vector<double>& values, double target);

// How far single values scatter: the median absolute deviation from the
// median, scaled by 1.4826 to read as a standard deviation.
double spread(const std::vector<double>& values);

// The ratios of paired values, menu[i] / floor[i]; a pair of zeros is 1, a
// zero floor under a non-zero menu is infinite.
std::vector<double> ratios(const std::vector<double>& floor, const std::vector<double>& menu);

}  // namespace bench
