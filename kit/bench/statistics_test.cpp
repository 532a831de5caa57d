// The benchmark's statistics on values whose answers are known.
#include "statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using namespace bench;

// 1..n, largest first, so that nothing relies on sorted input.
std::vector<double> oneTo(int n)
{
    std::vector<double> values(static_cast<size_t>(n));
    std::iota(values.rbegin(), values.rend(), 1.0);
    return values;
}

// For the values 1..n the interval is [k, n-k+1], k the largest with
// P(Binomial(n, 1/2) < k) <= 2.5%; k = 0: no interval.
struct IntervalCase {
    int n;
    int k;
};

const IntervalCase intervalCases[] = {{1, 0}, {5, 0}, {6, 1}, {10, 2}, {20, 6}, {40, 14}, {160, 68}};

TEST(Statistics, TheMediansIntervalOfOneToN)
{
    for (const IntervalCase& c : intervalCases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        const auto interval = medianInterval(oneTo(c.n));
        if (c.k == 0) {
            EXPECT_FALSE(interval);
            continue;
        }
        ASSERT_TRUE(interval);
        EXPECT_EQ(interval->low, c.k);
        EXPECT_EQ(interval->high, c.n - c.k + 1);
    }
}

// Whether the interval of 1..10, [2, 9], lies wholly on one side of a
// target; never for five values, which have none.
struct ClearsCase {
    double target;
    bool clears;
};

const ClearsCase clearsCases[] = {{1.5, true}, {2, false}, {5.5, false}, {8.9, false}, {9, true}, {20, true}};

TEST(Statistics, WhetherTheIntervalClearsATarget)
{
    for (const ClearsCase& c : clearsCases) {
        EXPECT_EQ(intervalClears(oneTo(10), c.target), c.clears) << "1..10 against " << c.target;
        EXPECT_FALSE(intervalClears(oneTo(5), c.target)) << "1..5 against " << c.target;
    }
}

// The median and the spread (1.4826 times the median absolute deviation).
struct SetCase {
    std::vector<double> values;
    double median;
    double spread;
};

const SetCase setCases[] = {
    {{7}, 7, 0},
    {{3, 1, 2}, 2, 1.4826},
    {{4, 1, 3, 2}, 2.5, 1.4826},
    {{5, 5, 5, 5}, 5, 0},
    {{1, 2, 3, 4, 100}, 3, 1.4826},  // one far value moves neither
    {{1.0, 1.1, 0.9, 1.3, 0.7, 1.0}, 1.0, 0.1 * 1.4826},
};

TEST(Statistics, TheMedianAndTheSpreadOfSmallSets)
{
    for (const SetCase& c : setCases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        EXPECT_DOUBLE_EQ(median(c.values), c.median);
        EXPECT_NEAR(spread(c.values), c.spread, 1e-12);
    }
}

TEST(Statistics, RatiosOfPairedValues)
{
    const std::vector<double> r = ratios({2, 4, 0, 0}, {3, 2, 0, 5});
    ASSERT_EQ(r.size(), 4U);
    EXPECT_DOUBLE_EQ(r[0], 1.5);
    EXPECT_DOUBLE_EQ(r[1], 0.5);
    EXPECT_DOUBLE_EQ(r[2], 1);  // no tick in either run: the same
    EXPECT_TRUE(std::isinf(r[3]));
}

}  // namespace
