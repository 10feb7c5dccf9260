/*
 * Tests BuildBalanceTransfer and ApplyBalanceTransfer on hand-made ChannelStats, with no images
 * involved. Each case fixes a total weight, a mean and a squared-deviation sum, from which the
 * expected gain is worked out by hand. The built transfer must carry both means through unchanged.
 * Applying it must map a straight colour c to (c - source mean) * gain + reference mean.
 */
#include "balance/balance_transfer.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The same statistics in all three channels.
ChannelStats Uniform(double total_weight, double mean, double sq_dev) {
    // The three means and the three squared-deviation sums fill red, green and blue alike.
    return {total_weight, {mean, mean, mean}, {sq_dev, sq_dev, sq_dev}};
}

// This compares bytes, so 0.0 and -0.0 differ here.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(BuildBalanceTransfer, GainIsTheRootOfTheVarianceRatioLimitedTo16) {
    struct Case {
        const char* what;
        ChannelStats source, reference;
        double gain;
        double tolerance;  // 0: exact
    } cases[] = {
        // Source values 0 and 1 against reference values 0.25 and 0.75, weight 1 each.
        {"half the spread", Uniform(2, 0.5, 0.5), Uniform(2, 0.5, 0.125), 0.5, 0},
        // Source values 0.49 and 0.51 against 0 and 1: a ratio of about 50.
        {"limited to 16", Uniform(2, 0.5, 0.0002), Uniform(2, 0.5, 0.5), 16, 0},
        {"a source variance of exactly 1e-12 is flat", Uniform(1, 0.5, 1e-12), Uniform(1, 0.5, 0.25), 1, 0},
        {"just above 1e-12 it is scaled", Uniform(1, 0.5, std::nextafter(1e-12, 1.0)), Uniform(1, 0.5, 4e-12),
         2, 1e-12},
        {"variance from sq_dev over the total weight", Uniform(4, 0.5, 1.0), Uniform(0.5, 0.5, 0.5), 2, 0},
        {"a constant reference channel", Uniform(2, 0.5, 0.5), Uniform(2, 0.1, 0.0), 0, 0},
        {"a negative source spread counts as none", Uniform(2, 0.5, -1.0), Uniform(2, 0.5, 0.5), 1, 0},
        {"a NaN source spread counts as none", Uniform(2, 0.5, kNaN), Uniform(2, 0.5, 0.5), 1, 0},
        {"a NaN reference spread counts as none", Uniform(2, 0.5, 0.5), Uniform(2, 0.5, kNaN), 0, 0},
        {"an infinite ratio", Uniform(2, 0.5, 0.5), Uniform(2, 0.5, kInf), 16, 0},
        {"a NaN ratio (infinity over infinity)", Uniform(2, 0.5, kInf), Uniform(2, 0.5, kInf), 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BalanceTransfer transfer = BuildBalanceTransfer(c.source, c.reference);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(transfer.gain[ch], c.gain, c.tolerance) << "channel " << ch;
            EXPECT_EQ(transfer.source_mean[ch], c.source.mean[ch]) << "means are copied whatever the gain";
            EXPECT_EQ(transfer.reference_mean[ch], c.reference.mean[ch]);
        }
    }
}

TEST(BuildBalanceTransfer, EachChannelHasItsOwnMeansAndGainAndMapsByThem) {
    // Red has half the spread (0.5), green's ratio of 2500 is cut to 16, and blue's zero reference
    // spread gives 0.
    const ChannelStats source{2, {0.5, 0.25, 0.7}, {0.5, 0.0002, 0.5}};
    const ChannelStats reference{2, {0.5, 0.125, 0.2}, {0.125, 0.5, 0.0}};
    const BalanceTransfer transfer = BuildBalanceTransfer(source, reference);
    const double gains[3] = {0.5, 16, 0};
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(transfer.gain[ch], gains[ch]) << "channel " << ch;
        EXPECT_EQ(transfer.source_mean[ch], source.mean[ch]) << "channel " << ch;
        EXPECT_EQ(transfer.reference_mean[ch], reference.mean[ch]) << "channel " << ch;
    }
    struct Case {
        StraightColor in, out;
    } cases[] = {
        // Red: 1 -> 0.75 and 0 -> 0.25; green at its source mean goes to the
        // reference mean; blue is flat at the reference mean.
        {{1.0, 0.25, 0.9}, {0.75, 0.125, 0.2}},
        {{0.0, 0.25, -5.0}, {0.25, 0.125, 0.2}},
        // Unclamped: 0.5 above the green mean lands 8 above the reference mean.
        {{0.5, 0.75, 0.7}, {0.5, 8.125, 0.2}},
    };
    for (const Case& c : cases) {
        const StraightColor out = ApplyBalanceTransfer(transfer, c.in);
        EXPECT_EQ(out.red, c.out.red);
        EXPECT_EQ(out.green, c.out.green);
        EXPECT_EQ(out.blue, c.out.blue);
    }
}

TEST(BuildBalanceTransfer, WithoutWeightOnEitherSideTheTransferIsTheIdentity) {
    const ChannelStats measured{2, {0.5, 0.3, 0.7}, {0.5, 0.0002, 0.5}};
    // Value-initialised: the total weight and every mean and sum are zero.
    const ChannelStats empty{};
    // A foreign record whose total is not positive: its other fields are ignored.
    const ChannelStats negative{-1, {0.4, 0.4, 0.4}, {0.1, 0.1, 0.1}};
    struct Case {
        const char* what;
        ChannelStats source, reference;
    } cases[] = {
        {"no source weight", empty, measured},
        {"no reference weight", measured, empty},
        {"neither", empty, empty},
        {"negative source total", negative, measured},
        {"negative reference total", measured, negative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BalanceTransfer transfer = BuildBalanceTransfer(c.source, c.reference);
        for (int ch = 0; ch < 3; ++ch) {
            // SameBits demands +0.0 means exactly, not -0.0.
            EXPECT_TRUE(SameBits(transfer.source_mean[ch], 0.0));
            EXPECT_TRUE(SameBits(transfer.reference_mean[ch], 0.0));
            EXPECT_EQ(transfer.gain[ch], 1.0);
        }
        // The outputs are compared with ==, which counts -0.0 and 0.0 equal, so the -0.0 input
        // passes whichever zero comes back.
        for (const StraightColor color : {StraightColor{-3.5, 0.1, 1e300}, StraightColor{0.0, 1.0, -0.0}}) {
            const StraightColor out = ApplyBalanceTransfer(transfer, color);
            EXPECT_EQ(out.red, color.red);
            EXPECT_EQ(out.green, color.green);
            EXPECT_EQ(out.blue, color.blue);
        }
    }
}

}  // namespace
