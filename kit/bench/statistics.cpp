/*
 * Statistics resting on ranks rather than means, so that a few stray runs barely move them;
 * functions that sort take a copy, leaving the callers' pairing by index intact.
 */
#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace bench {

double median(std::vector<double> values)
{
    if (values.empty()) {
        throw std::invalid_argument("the median of no values");
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<Interval> medianInterval(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // The interval runs from the k-th smallest to the k-th largest value, with at most 2.5% in
    // each tail. For n = 10 the terms 0.001 and 0.010 fit and 0.044 does not, so k = 2. Five
    // values or fewer give none, as 1/32 is already too much.
    double below = 0;  // P(X < k) for X ~ Binomial(n, 1/2), its terms summed from logs
    size_t k = 0;
    const auto count = static_cast<double>(n);
    for (size_t j = 0; j < n; ++j) {
        const auto at = static_cast<double>(j);
        const double term = std::exp(std::lgamma(count + 1) - std::lgamma(at + 1) - std::lgamma(count - at + 1) -
                                     count * std::log(2.0));
        if (below + term > 0.025) {
            break;
        }
        below += term;
        k = j + 1;
    }
    if (k == 0) {
        return std::nullopt;
    }
    return Interval{values[k - 1], values[n - k]};
}

bool intervalClears(const std::vector<double>& values, double target)
{
    const auto i = medianInterval(values);
    // An interval that straddles the target, or none at all, decides nothing; a high end equal to
    // the target counts as within it.
    return i && (i->high <= target || i->low > target);
}

double spread(const std::vector<double>& values)
{
    const double m = median(values);
    std::vector<double> deviations(values.size());
    std::transform(values.begin(), values.end(), deviations.begin(), [m](double v) { return std::abs(v - m); });
    // The factor scales a median absolute deviation to the standard deviation of normally
    // distributed values.
    return 1.4826 * median(deviations);
}

std::vector<double> ratios(const std::vector<double>& floor, const std::vector<double>& menu)
{
    if (floor.size() != menu.size()) {
        throw std::invalid_argument("ratios of unpaired values");
    }
    std::vector<double> r(floor.size());
    // Two zeros count as level; a zero floor alone gives infinity, which sorts last.
    std::transform(floor.begin(), floor.end(), menu.begin(), r.begin(),
                   [](double f, double m) { return f == 0 ? (m == 0 ? 1.0 : HUGE_VAL) : m / f; });
    return r;
}

}  // namespace bench
