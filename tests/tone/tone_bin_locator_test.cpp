/*
 * Checks that the table BuildToneBinLocator fills lets LocateToneBin return the same bin as the
 * formula ToneBinOfLuma, which takes a luma and an asinh-luma range. For each range the table is
 * built into one reused locator. It is then compared with the formula at every threshold, at the
 * doubles on either side of each threshold, and at a fixed set of probe lumas. Degenerate ranges
 * must send every luma to bin 0. The thresholds of the range 0 to asinh(1) are also compared with
 * their closed-form values.
 */
#include "tone/tone_bin_locator.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tone/reproducible_asinh.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

// The next double toward minus infinity; with Above it brackets a threshold by one unit in the
// last place.
double Below(double x) {
    return std::nextafter(x, -kInf);
}

double Above(double x) {
    return std::nextafter(x, kInf);
}

// Doubles of every magnitude and sign, and the edges of the doubles.
std::vector<double> ProbeLumas() {
    std::vector<double> lumas = {0.0, -0.0, kDenormal, -kDenormal, 1e-300, -1e-300, 0x1p-26, 0.25, 1.0,
                                 -1.0, 1e10, -1e10, 0x1p27, 1e300, -1e300, kMax, -kMax, kInf, -kInf};
    // A fixed seed and a 64-bit linear congruential step, wrapping modulo 2^64, give the same 3000
    // probes on every run.
    std::uint64_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The top 53 bits scaled by 2^-53 give a mantissa in [0, 1) that a double holds exactly.
        const double mantissa = static_cast<double>(state >> 11) * 0x1p-53;
        // state % 61 is 0 to 60, so the exponent runs from -30 to 30 and every random magnitude
        // stays below 2^30.
        const int exponent = static_cast<int>(state % 61) - 30;
        // Odd i gives a negative luma, even i a positive one.
        lumas.push_back((i % 2 ? -1.0 : 1.0) * std::ldexp(mantissa, exponent));
    }
    return lumas;
}

// A named pair of asinh-luma bounds, in the form a histogram records its range.
struct Range {
    const char* what;
    double min_asinh_luma, max_asinh_luma;
};

// A locator must give the formula's bin for every double. Both are
// non-decreasing step functions of the luma, so agreeing at every threshold
// and at the double just below it, they agree everywhere; the probes and the
// doubles next to each threshold check the cells as well.
TEST(ToneBinLocator, GivesTheFormulasBinForEveryLuma) {
    const Range ranges[] = {
        {"lumas 0 to 1", 0.0, ReproducibleAsinh(1.0)},
        {"footage", ReproducibleAsinh(0.04), ReproducibleAsinh(0.55)},
        {"negative and positive", ReproducibleAsinh(-1.0), ReproducibleAsinh(1.0)},
        {"a wide float range", ReproducibleAsinh(-0.2), ReproducibleAsinh(1000.0)},
        {"tiny lumas", ReproducibleAsinh(1e-300), ReproducibleAsinh(3e-300)},
        {"denormal lumas", ReproducibleAsinh(kDenormal), ReproducibleAsinh(1000 * kDenormal)},
        {"a narrow range", 0.5, Above(Above(0.5))},
        {"huge lumas", ReproducibleAsinh(1e200), ReproducibleAsinh(kMax)},
        {"beyond asinh of the largest double", 700.0, 720.0},
        {"the whole span of asinh", -ReproducibleAsinh(kMax), ReproducibleAsinh(kMax)},
    };
    const std::vector<double> probes = ProbeLumas();
    auto locator = std::make_unique<ToneBinLocator>();
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.what);
        const double min = range.min_asinh_luma, max = range.max_asinh_luma;
        // One locator serves every range, so each build must overwrite every threshold the lookups
        // read.
        BuildToneBinLocator(min, max, *locator);
        // Bin 0 has no lower threshold, so the checks start at bin 1.
        for (std::size_t j = 1; j < kToneBinCount; ++j) {
            const double threshold = locator->threshold[j];
            ASSERT_FALSE(std::isnan(threshold)) << "bin " << j;
            // With the next check, this shows the threshold is the least double whose formula bin
            // is j or more.
            ASSERT_GE(ToneBinOfLuma(threshold, min, max), j) << "bin " << j;
            // A threshold of -infinity has no double below it.
            if (threshold != -kInf) {
                ASSERT_LT(ToneBinOfLuma(Below(threshold), min, max), j) << "bin " << j;
            }
            for (double luma : {Below(threshold), threshold, Above(threshold)}) {
                ASSERT_EQ(LocateToneBin(*locator, luma), ToneBinOfLuma(luma, min, max)) << luma;
            }
        }
        for (double luma : probes) ASSERT_EQ(LocateToneBin(*locator, luma), ToneBinOfLuma(luma, min, max)) << luma;
    }
}

// Where the rules put every pixel into bin 0, the locator needs no threshold.
TEST(ToneBinLocator, FlatMissingOrUnboundedRangesPutEveryLumaIntoBinZero) {
    // A flat range, the untouched +inf/-inf of an empty histogram, a NaN bound, infinite bounds,
    // and bounds whose difference of 2e308 exceeds the largest double.
    const Range ranges[] = {
        {"flat", 0.5, 0.5},
        {"no range recorded", kInf, -kInf},
        {"NaN", kNaN, 1.0},
        {"from -infinity", -kInf, 1.0},
        {"to +infinity", 0.0, kInf},
        {"a width that overflows", -1e308, 1e308},
    };
    const std::vector<double> probes = ProbeLumas();
    auto locator = std::make_unique<ToneBinLocator>();
    for (const Range& range : ranges) {
        SCOPED_TRACE(range.what);
        BuildToneBinLocator(range.min_asinh_luma, range.max_asinh_luma, *locator);
        for (double luma : probes) {
            // The formula itself must give bin 0 here, so the locator is held to the same rule.
            ASSERT_EQ(ToneBinOfLuma(luma, range.min_asinh_luma, range.max_asinh_luma), 0u) << luma;
            ASSERT_EQ(LocateToneBin(*locator, luma), 0u) << luma;
        }
    }
}

TEST(ToneBinLocator, ThresholdsAreTheLeastLumasOfTheirBins) {
    // Lumas 0 to 1: bin j starts near sinh(j / 2047 * asinh(1)), and -0 lies
    // in bin 0 with +0.
    auto locator = std::make_unique<ToneBinLocator>();
    const double max = ReproducibleAsinh(1.0);
    BuildToneBinLocator(0.0, max, *locator);
    // max / 2047 is one bin's width in asinh luma, so threshold 1 lies near the sinh of that
    // width.
    EXPECT_NEAR(locator->threshold[1], std::sinh(max / 2047), 1e-15);
    EXPECT_NEAR(locator->threshold[1024], std::sinh(max * 1024 / 2047), 1e-15);
    EXPECT_EQ(locator->threshold[2047], 1.0) << "only the top of the range reaches the last bin";
    EXPECT_EQ(LocateToneBin(*locator, -0.0), 0u);
    // The double just below 1 stays one bin short of the top.
    EXPECT_EQ(LocateToneBin(*locator, Below(1.0)), 2046u);
}

}  // namespace
