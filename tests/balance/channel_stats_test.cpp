/*
 * Checks the channel-statistics gather passes at 8-bit, 16-bit and float depth. Each test fills a
 * TestImage, hands its world and an AbortProbe's in_data to a gather function, and reads back the
 * ChannelStats record: total weight, the weighted mean of each channel and the summed weighted
 * squared deviation. The float cases with hand-worked answers check the running update. A typed
 * test compares every depth with a plain two-pass computation built on Unpremultiply. The last
 * test checks that the pass polls abort once per 32 rows, handles sizes of zero or below and null
 * data, adds to a record it is given, and returns the abort's error without gathering any further
 * rows.
 */
#include "balance/channel_stats.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference/plain_pixel.h"
#include "tests/reference/widest_kernel_passes.h"
#include "tests/support/abort_probe.h"
#include "tests/support/test_image.h"

namespace {

// The alpha of a fully opaque pixel at each depth. Test colours are scaled by it, so the expected
// straight value is the stored value divided by this.
template <typename Pixel>
constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;

using GatherFn = PF_Err (*)(const PF_InData&, const PF_EffectWorld&, ChannelStats&);

// The named pass of each depth, so that every wrapper is exercised.
template <typename Pixel>
constexpr GatherFn kGather = nullptr;
// Only these three specializations are usable, because the primary template is null.
template <>
constexpr GatherFn kGather<PF_Pixel8> = &GatherChannelStats8;
template <>
constexpr GatherFn kGather<PF_Pixel16> = &GatherChannelStats16;
template <>
constexpr GatherFn kGather<PF_PixelFloat> = &GatherChannelStatsFloat;

// Compares the records byte for byte, which is stricter than ==: a -0.0 and a 0.0 differ.
bool SameRecord(const ChannelStats& a, const ChannelStats& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A record that is visibly not a fresh one: gathering adds to it.
constexpr ChannelStats kEarlierCounts{3.0, {0.25, 0.5, 0.75}, {1.0, 2.0, 3.0}};

// Third case worked through: one pixel of weight 1 and value 0, and one of weight 0.5 and value 1.
// The total weight is 1.5 and the mean is 0.5/1.5 = 1/3. The squared deviation is 1*(1/3)^2 +
// 0.5*(2/3)^2 = 1/3, and the variance is (1/3)/1.5 = 2/9.
TEST(GatherChannelStats, RunningUpdateOfWeightedMeanAndSquaredDeviation) {
    struct Case {
        const char* what;
        // Each pixel is alpha, red, green, blue, premultiplied: {0.5, 0.5, 0.5, 0.5} is the value
        // 1 at weight 0.5.
        std::vector<PF_PixelFloat> pixels;  // one row, in visiting order
        double total_weight;
        double mean[3];
        double variance[3];
        // A tolerance of 0 turns EXPECT_NEAR into a test for exact equality.
        double tolerance;  // 0: exact
    } cases[] = {
        {"values 0 and 1 (and 1 and 0) at weight 1; a constant channel",
         {{1.0f, 0.0f, 1.0f, 0.25f}, {1.0f, 1.0f, 0.0f, 0.25f}},
         2.0, {0.5, 0.5, 0.25}, {0.25, 0.25, 0.0}, 0.0},
        {"transparent pixels in between count for nothing",
         {{0.0f, 9.0f, 9.0f, 9.0f}, {1.0f, 0.0f, 1.0f, 0.25f}, {0.0f, 0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 0.0f, 0.25f}},
         2.0, {0.5, 0.5, 0.25}, {0.25, 0.25, 0.0}, 0.0},
        {"weights 1 and 0.5 with values 0 and 1",
         {{1.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.5f}},
         1.5, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {2.0 / 9, 2.0 / 9, 2.0 / 9}, 1e-15},
        {"one opaque pixel: its value, no spread",
         {{1.0f, 0.375f, -2.5f, 7.0f}},
         1.0, {0.375, -2.5, 7.0}, {0.0, 0.0, 0.0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A single row as wide as the case's pixel list, so pixels are visited in list order.
        TestImage<PF_PixelFloat> image(static_cast<A_long>(c.pixels.size()), 1);
        image.Fill([&](A_long x, A_long) { return c.pixels[x]; });
        // Zeroed first, because the gather adds to the record rather than overwriting it.
        ChannelStats stats{};
        AbortProbe probe;
        ASSERT_EQ(GatherChannelStatsFloat(probe.InData(), *image.world(), stats), PF_Err_NONE);
        EXPECT_EQ(stats.total_weight, c.total_weight);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(stats.mean[ch], c.mean[ch], c.tolerance) << "channel " << ch;
            // The record keeps the sum of weighted squared deviations, so dividing by the total
            // weight gives the variance.
            EXPECT_NEAR(stats.sq_dev[ch] / stats.total_weight, c.variance[ch], c.tolerance) << "channel " << ch;
            // A constant channel must leave no rounding residue at all in the running update, not
            // merely a small one.
            if (c.variance[ch] == 0.0) {
                EXPECT_EQ(stats.sq_dev[ch], 0.0) << "exactly, channel " << ch;
            }
        }
    }
}

template <typename Pixel>
class GatherEveryDepth : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
// Each typed test below runs once for each of the three pixel types.
TYPED_TEST_SUITE(GatherEveryDepth, PixelRecords);

TYPED_TEST(GatherEveryDepth, OneOpaquePixelGivesItsStraightColourExactlyAndNoSpread) {
    using Pixel = TypeParam;
    const double full = kFullScale<Pixel>;
    TestImage<Pixel> image(1, 1);
    // Fully opaque, so the weight is 1 and the straight colour is each value divided by full
    // scale.
    image.at(0, 0) = MakePixel<Pixel>(full, 200, 17, 0);
    ChannelStats stats{};
    AbortProbe probe;
    ASSERT_EQ(kGather<Pixel>(probe.InData(), *image.world(), stats), PF_Err_NONE);
    // One pixel gives weight 1, the straight colour as the mean and exactly zero spread, matched
    // bit for bit.
    EXPECT_TRUE(SameRecord(stats, ChannelStats{1.0, {200 / full, 17 / full, 0.0}, {0.0, 0.0, 0.0}}));
}

// Against the two-pass definitions sum(a x) / sum(a) and sum(a (x - mean)^2),
// over a bottom-up image with every kind of alpha, refused pixels included.
TYPED_TEST(GatherEveryDepth, AgreesWithTheTwoPassDefinitions) {
    using Pixel = TypeParam;
    const double full = kFullScale<Pixel>;
    // Bottom-up rows and two units of row padding make the pass's row addressing matter.
    TestImage<Pixel> image(23, 37, RowOrder::BottomUp, /*padding=*/2);
    const double alphas[] = {1.0, 0.5, 0.0, 0.2, 1.25};  // 1.25: above full scale, weight 1
    image.Fill([&](A_long x, A_long y) {
        // An 8-bit alpha cannot hold more than full scale, so at that depth the 1.25 entry becomes
        // 1.
        const double a = std::is_same_v<Pixel, PF_Pixel8> && alphas[(x + y) % 5] > 1 ? 1.0 : alphas[(x + y) % 5];
        // Colour channels are straight fractions times alpha, i.e. premultiplied. For example, x =
        // 1 gives red 7/23 once unpremultiplied.
        return MakePixel<Pixel>(a * full, (x * 7 % 23) / 23.0 * a * full, (y * 5 % 37) / 37.0 * a * full,
                                ((x + 3 * y) % 11) / 11.0 * a * full);
    });

    // The first pass of the reference sums the weights and the weighted values, for the mean.
    double total = 0, sum[3] = {}, sq[3] = {};
    std::vector<std::pair<StraightColor, double>> usable;
    for (A_long y = 0; y < 37; ++y)
        for (A_long x = 0; x < 23; ++x) {
            StraightColor color;
            double weight;
            // Pixels that Unpremultiply refuses are left out of the reference, just as the gather
            // leaves them out.
            if (!Unpremultiply(image.at(x, y), color, weight)) continue;
            usable.push_back({color, weight});
            total += weight;
            sum[0] += weight * color.red, sum[1] += weight * color.green, sum[2] += weight * color.blue;
        }
    const double mean[3] = {sum[0] / total, sum[1] / total, sum[2] / total};
    // The second pass measures deviations from the finished mean. This is the two-pass definition
    // the running update must match.
    for (const auto& [color, weight] : usable) {
        const double values[3] = {color.red, color.green, color.blue};
        for (int ch = 0; ch < 3; ++ch) sq[ch] += weight * (values[ch] - mean[ch]) * (values[ch] - mean[ch]);
    }
    // Ensures the pattern really includes refused pixels (the alpha 0 entries), so that skipping
    // them is tested.
    ASSERT_LT(usable.size(), std::size_t{23 * 37}) << "some pixels are refused";

    ChannelStats stats{};
    AbortProbe probe;
    ASSERT_EQ(kGather<Pixel>(probe.InData(), *image.world(), stats), PF_Err_NONE);
    // 37 rows are polled at rows 0 and 32, which makes two calls.
    EXPECT_EQ(probe.calls(), 2);
    // The tolerances are relative because the two methods add in different orders and round
    // differently.
    EXPECT_NEAR(stats.total_weight, total, 1e-12 * total);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(stats.mean[ch], mean[ch], 1e-13) << "channel " << ch;
        EXPECT_NEAR(stats.sq_dev[ch], sq[ch], 1e-12 * sq[ch]) << "channel " << ch;
    }
}

// The rows_counted entries show what each abort keeps. Failing at the second poll (row 32) leaves
// the first 32 rows added. Failing at the first poll adds nothing.
TYPED_TEST(GatherEveryDepth, PollsAbortEvery32RowsAddsToTheRecordAndStopsAtOnce) {
    using Pixel = TypeParam;
    const double full = kFullScale<Pixel>;
    enum class Content { Opaque, Transparent, NoData };
    struct Case {
        const char* what;
        A_long width, height;
        Content content;
        // Index of the poll from which the probe's abort returns error 21, which the pass must
        // return unchanged.
        int failing_call;  // -1: none
        PF_Err result;
        int polls;
        // Rows whose opaque pixels must have been added to the earlier counts. For the zero-width
        // case this is 0, even though all 40 rows are polled.
        A_long rows_counted;
    } cases[] = {
        {"32 rows", 4, 32, Content::Opaque, -1, PF_Err_NONE, 1, 32},
        {"33 rows", 4, 33, Content::Opaque, -1, PF_Err_NONE, 2, 33},
        {"width 0, height 40", 0, 40, Content::Opaque, -1, PF_Err_NONE, 2, 0},
        {"height 0", 4, 0, Content::Opaque, -1, PF_Err_NONE, 0, 0},
        {"negative height", 4, -3, Content::Opaque, -1, PF_Err_NONE, 0, 0},
        {"every pixel transparent", 4, 40, Content::Transparent, -1, PF_Err_NONE, 2, 0},
        {"no pixel data", 4, 40, Content::NoData, -1, PF_Err_NONE, 0, 0},
        {"abort at row 0", 4, 40, Content::Opaque, 0, 21, 1, 0},
        {"abort at row 32", 4, 40, Content::Opaque, 1, 21, 2, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Storage for at least one pixel, so that a zero size still has data.
        TestImage<Pixel> image(c.width > 0 ? c.width : 1, c.height > 0 ? c.height : 1);
        image.Fill([&](A_long x, A_long) {
            // Transparent content gives alpha 0 and so weight 0, and such rows must leave the
            // record as it was. Otherwise alpha is full.
            return MakePixel<Pixel>(c.content == Content::Transparent ? 0 : full, x, x, x);
        });
        // The stored size is overwritten after filling, so the pass sees a width or height of zero
        // or below while the data stays valid.
        image.world()->width = c.width;
        image.world()->height = c.height;
        if (c.content == Content::NoData) image.world()->data = nullptr;
        AbortProbe probe;
        if (c.failing_call >= 0) probe.FailFromCall(c.failing_call, 21);
        // Starting from non-zero counts shows that the pass adds to the record instead of
        // resetting it.
        ChannelStats stats = kEarlierCounts;
        EXPECT_EQ(kGather<Pixel>(probe.InData(), *image.world(), stats), c.result);
        EXPECT_EQ(probe.calls(), c.polls);
        if (c.rows_counted == 0) {
            // Nothing counted means every field, the means included, keeps its earlier bytes.
            EXPECT_TRUE(SameRecord(stats, kEarlierCounts));
        } else {
            // Opaque pixels have weight 1 each, so the sum is exact.
            EXPECT_EQ(stats.total_weight, kEarlierCounts.total_weight + static_cast<double>(c.width) * c.rows_counted);
        }
    }
}

}  // namespace
