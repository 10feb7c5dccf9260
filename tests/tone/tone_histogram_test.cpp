/*
 * Tests the two-pass gathering of a ToneHistogram from an image. A range pass (last argument true)
 * records the least and greatest asinh luma of usable pixels. A bin pass (false) then adds each
 * pixel's alpha weight, luma, chroma weight and colour cast to the bin its asinh luma falls in,
 * over whatever range the histogram already holds. An AbortProbe supplies the in_data whose abort
 * poll the passes call, counts those polls, and can make them return an error from a chosen call
 * on. Typed tests run the same checks through the 8-bit, 16-bit and float gatherers.
 */
#include "tone/tone_histogram.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "pixel/pixel_traits.h"
#include "tests/reference/plain_pixel.h"
#include "tests/reference/widest_kernel_passes.h"
#include "tests/support/abort_probe.h"
#include "tests/support/test_image.h"
#include "tone/reproducible_asinh.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Tests keep histograms on the heap: two of them would crowd a test's stack.
std::unique_ptr<ToneHistogram> NewHistogram() {
    // InitToneHistogram gives the empty bins and the +inf/-inf range that the passes start from;
    // the Init test below shows it overwrites any earlier contents.
    auto histogram = std::make_unique<ToneHistogram>();
    InitToneHistogram(*histogram);
    return histogram;
}

// Straight colour at a float alpha, stored premultiplied as the host does.
PF_PixelFloat Straight(float alpha, float red, float green, float blue) {
    // Alpha above 1 is clamped only for the premultiplication: Straight(2, 0.5, 0.5, 0.5) stores
    // {2, 0.5, 0.5, 0.5}, and Straight(0.5, 1, 0.91, 0.91) stores {0.5, 0.5, 0.455, 0.455}.
    const float scale = alpha > 1.0f ? 1.0f : alpha;
    return {alpha, red * scale, green * scale, blue * scale};
}

PF_PixelFloat OpaqueGrey(float value) {
    return Straight(1.0f, value, value, value);
}

TestImage<PF_PixelFloat> Row(const std::vector<PF_PixelFloat>& pixels) {
    // One row as wide as the list, with pixel x at column x.
    TestImage<PF_PixelFloat> image(static_cast<A_long>(pixels.size()), 1);
    for (std::size_t x = 0; x < pixels.size(); ++x) image.at(static_cast<A_long>(x), 0) = pixels[x];
    return image;
}

// Both passes, as a render call runs them.
void Measure(const TestImage<PF_PixelFloat>& image, ToneHistogram& histogram) {
    // With no failure set, the probe lets both passes run to the end.
    AbortProbe probe;
    const PF_InData in_data = probe.InData();
    // The range pass must run first, because the bin pass places pixels over the range the
    // histogram already holds.
    ASSERT_EQ(GatherToneStatsFloat(in_data, *image.world(), histogram, true), PF_Err_NONE);
    ASSERT_EQ(GatherToneStatsFloat(in_data, *image.world(), histogram, false), PF_Err_NONE);
}

bool IsEmpty(const ToneBin& bin) {
    // A bin counts as empty only if SameBits finds it equal to a value-initialised ToneBin.
    return SameBits(bin, ToneBin{});
}

TEST(ToneHistogram, InitEmptiesEveryFieldAndReturnsTheSameRecord) {
    auto histogram = std::make_unique<ToneHistogram>();
    // Every byte becomes 0x5A, so any field that Init leaves alone fails the checks below.
    std::memset(histogram.get(), 0x5A, sizeof(ToneHistogram));
    EXPECT_EQ(&InitToneHistogram(*histogram), histogram.get());
    for (const ToneBin& bin : histogram->bins) ASSERT_TRUE(IsEmpty(bin));
    // The empty range runs from +inf to -inf, so the first usable pixel sets both ends.
    EXPECT_EQ(histogram->min_asinh_luma, kInf);
    EXPECT_EQ(histogram->max_asinh_luma, -kInf);
    EXPECT_TRUE(SameBits(histogram->total_weight, 0.0));
}

TEST(ToneHistogram, OpaqueGreysAreBinnedByAsinhLumaOverTheImagesOwnRange) {
    // The expected bins agree with floor(2047 * (asinh(y) - min) / (max - min)) over the image's
    // own range. For greys 0, 0.5 and 1 the middle one gives 2047 * 0.4812 / 0.8814 = 1117.6, so
    // bin 1117. For -1, 0 and 1 the middle one gives 1023.5, so bin 1023.
    struct Case {
        float greys[3];
        std::size_t bins[3];
    } cases[] = {
        {{0.0f, 0.5f, 1.0f}, {0, 1117, 2047}},
        {{0.0f, 1.0f, 1000.0f}, {0, 237, 2047}},
        {{-1.0f, 0.0f, 1.0f}, {0, 1023, 2047}},
        {{1.0f, 0.5f, 0.0f}, {2047, 1117, 0}},  // order within the image plays no part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.greys[0] << ", " << c.greys[1] << ", " << c.greys[2]);
        // A transparent pixel with a far brighter colour changes neither range nor bins.
        const auto image = Row({OpaqueGrey(c.greys[0]), {0.0f, 5000.0f, 5000.0f, 5000.0f}, OpaqueGrey(c.greys[1]),
                                OpaqueGrey(c.greys[2])});
        auto histogram = NewHistogram();
        Measure(image, *histogram);
        EXPECT_EQ(histogram->total_weight, 3.0);
        for (std::size_t k = 0; k < kToneBinCount; ++k) {
            const bool expected = k == c.bins[0] || k == c.bins[1] || k == c.bins[2];
            ASSERT_EQ(histogram->bins[k].weight, expected ? 1.0 : 0.0) << "bin " << k;
        }
    }
}

TEST(ToneHistogram, ChromaWeightFavoursNearNeutralPixels) {
    // 0.91 is stored as a float (and neither it nor 0.45 is a binary
    // fraction), so the chroma weight and casts that follow from it match
    // their decimal values only to about 1e-7.
    const double kFloatStorage = 1e-6;
    const double y91 = 0.929134;  // luma of (1, 0.91, 0.91)
    // Each expected cast is chroma_weight * (channel / luma - 1). At half alpha the chroma weight
    // halves along with the weight, so 0.64 becomes 0.32.
    struct Case {
        const char* what;
        PF_PixelFloat pixel;
        double weight;
        double chroma_weight;
        double cast[3];
        double tolerance;
    } cases[] = {
        {"s 0.09, f 0.8", Straight(1.0f, 1.0f, 0.91f, 0.91f), 1.0, 0.64,
         {0.64 * (1 / y91 - 1), 0.64 * (0.91 / y91 - 1), 0.64 * (0.91 / y91 - 1)}, kFloatStorage},
        {"same at half alpha", Straight(0.5f, 1.0f, 0.91f, 0.91f), 0.5, 0.32,
         {0.32 * (1 / y91 - 1), 0.32 * (0.91 / y91 - 1), 0.32 * (0.91 / y91 - 1)}, kFloatStorage},
        {"s 0.5 is past the limit", Straight(1.0f, 1.0f, 0.5f, 0.5f), 1.0, 0.0, {0, 0, 0}, 0.0},
        {"neutral grey", OpaqueGrey(0.5f), 1.0, 1.0, {0, 0, 0}, 0.0},
        {"alpha above 1 weighs 1", Straight(2.0f, 0.5f, 0.5f, 0.5f), 1.0, 1.0, {0, 0, 0}, 0.0},
        {"a channel of 0: s is 1", Straight(1.0f, 1.0f, 0.5f, 0.0f), 1.0, 0.0, {0, 0, 0}, 0.0},
        {"negative channel", Straight(1.0f, -0.01f, 0.5f, 0.5f), 1.0, 0.0, {0, 0, 0}, 0.0},
        {"black", OpaqueGrey(0.0f), 1.0, 0.0, {0, 0, 0}, 0.0},
        {"grey with luma below 1e-6", OpaqueGrey(5e-7f), 1.0, 0.0, {0, 0, 0}, 0.0},
        {"grey with luma above 1e-6", OpaqueGrey(2e-6f), 1.0, 1.0, {0, 0, 0}, 1e-15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto histogram = NewHistogram();
        Measure(Row({c.pixel}), *histogram);
        // A single pixel gives a flat range, so everything lands in bin 0.
        const ToneBin& bin = histogram->bins[0];
        EXPECT_EQ(bin.weight, c.weight);
        EXPECT_EQ(histogram->total_weight, c.weight);
        EXPECT_NEAR(bin.chroma_weight, c.chroma_weight, c.tolerance);
        for (int channel = 0; channel < 3; ++channel) EXPECT_NEAR(bin.cast_sum[channel], c.cast[channel], c.tolerance);
    }
}

TEST(ToneHistogram, FlatSingleAndTransparentImages) {
    // Alpha 0: the clear pixels add nothing, whatever their colour.
    const PF_PixelFloat clear{0.0f, 0.3f, 0.3f, 0.3f};
    // Weight is the sum of the usable alphas, 1 + 0.5 + 1 = 2.5 in the first case; the pixel of
    // alpha 1e-9 adds none in the last.
    struct Case {
        const char* what;
        std::vector<PF_PixelFloat> pixels;
        double weight;  // all of it in bin 0
    } cases[] = {
        {"one luma at several alphas", {OpaqueGrey(0.25f), Straight(0.5f, 0.25f, 0.25f, 0.25f), OpaqueGrey(0.25f)}, 2.5},
        {"a single usable pixel", {clear, OpaqueGrey(0.75f), clear}, 1.0},
        {"no usable pixel", {clear, {1e-9f, 0.0f, 0.0f, 0.0f}, clear}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto histogram = NewHistogram();
        Measure(Row(c.pixels), *histogram);
        EXPECT_EQ(histogram->bins[0].weight, c.weight);
        EXPECT_EQ(histogram->total_weight, c.weight);
        for (std::size_t k = 1; k < kToneBinCount; ++k) ASSERT_TRUE(IsEmpty(histogram->bins[k])) << "bin " << k;
        // Usable pixels of one luma give a flat range; with none, the range keeps its empty
        // +inf/-inf.
        if (c.weight > 0) {
            EXPECT_EQ(histogram->min_asinh_luma, histogram->max_asinh_luma);
        } else {
            EXPECT_TRUE(IsEmpty(histogram->bins[0]));
            EXPECT_EQ(histogram->min_asinh_luma, kInf);
            EXPECT_EQ(histogram->max_asinh_luma, -kInf);
        }
    }
}

TEST(ToneHistogram, BinPassPlacesPixelsByTheRangeItIsGiven) {
    // Range taken from another image: darker and brighter pixels land in the end bins.
    auto histogram = NewHistogram();
    AbortProbe probe;
    const auto ranged = Row({OpaqueGrey(0.25f), OpaqueGrey(0.5f)});
    // Range pass over greys 0.25 and 0.5 only.
    ASSERT_EQ(GatherToneStatsFloat(probe.InData(), *ranged.world(), *histogram, true), PF_Err_NONE);
    EXPECT_EQ(histogram->min_asinh_luma, ReproducibleAsinh(0.25));
    EXPECT_EQ(histogram->max_asinh_luma, ReproducibleAsinh(0.5));
    const auto binned = Row({OpaqueGrey(0.0f), OpaqueGrey(1.0f), OpaqueGrey(0.25f), OpaqueGrey(0.5f)});
    // Grey 0 lies below the recorded range and joins 0.25 in bin 0, and grey 1 lies above it and
    // joins 0.5 in bin 2047, so each end bin holds two.
    ASSERT_EQ(GatherToneStatsFloat(probe.InData(), *binned.world(), *histogram, false), PF_Err_NONE);
    EXPECT_EQ(histogram->bins[0].weight, 2.0);
    EXPECT_EQ(histogram->bins[2047].weight, 2.0);

    // No range pass at all: everything goes to bin 0.
    auto unranged = NewHistogram();
    // A freshly initialised histogram still holds the +inf/-inf range, so the bin pass puts all
    // four pixels in bin 0.
    ASSERT_EQ(GatherToneStatsFloat(probe.InData(), *binned.world(), *unranged, false), PF_Err_NONE);
    EXPECT_EQ(unranged->bins[0].weight, 4.0);
    // luma_sum adds plain lumas, not their asinh: 0 + 1 + 0.25 + 0.5 = 1.75.
    EXPECT_EQ(unranged->bins[0].luma_sum, 0.0 + 1.0 + 0.25 + 0.5);
}

TEST(ToneHistogram, AbortEndsThePassKeepingWhatTheRowsBeforeItAdded) {
    // Row y is grey y / 40: brighter downwards.
    TestImage<PF_PixelFloat> image(2, 40);
    image.Fill([](A_long, A_long y) { return OpaqueGrey(y / 40.0f); });
    // Polls fall at rows 0 and 32, so failing call 0 stops before any row and failing call 1 stops
    // after rows 0 to 31. With the range stopped at grey 31/40, rows 31 to 39 give 9 * 2 = 18
    // pixels in the top bin.
    struct Case {
        bool range_pass;  // the pass that is stopped; a complete bin pass follows a stopped range pass
        int failing_call;
        double bottom_bin_weight, top_bin_weight, total_weight;
    } cases[] = {
        {true, 0, 80.0, 0.0, 80.0},   // no range recorded: all in bin 0
        {true, 1, 2.0, 18.0, 80.0},   // range of rows 0-31: rows 31-39 reach the top bin
        {false, 0, 0.0, 0.0, 0.0},    // stopped before row 0
        {false, 1, 2.0, 0.0, 64.0},   // rows 0-31 binned over the whole range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.range_pass ? "range" : "bin") << " pass, call " << c.failing_call);
        auto histogram = NewHistogram();
        AbortProbe complete;
        if (!c.range_pass) {
            // A bin pass is stopped only after a complete range pass, so its bins follow the whole
            // image's range.
            ASSERT_EQ(GatherToneStatsFloat(complete.InData(), *image.world(), *histogram, true), PF_Err_NONE);
        }
        AbortProbe probe;
        // Polls from call c.failing_call on return 42, and the pass must hand that code back.
        probe.FailFromCall(c.failing_call, 42);
        EXPECT_EQ(GatherToneStatsFloat(probe.InData(), *image.world(), *histogram, c.range_pass), 42);
        // The pass stops at the first failing poll and polls no more.
        EXPECT_EQ(probe.calls(), c.failing_call + 1);
        if (c.range_pass) {
            // After a stopped range pass, a complete bin pass shows which range was kept.
            ASSERT_EQ(GatherToneStatsFloat(complete.InData(), *image.world(), *histogram, false), PF_Err_NONE);
        }
        EXPECT_EQ(histogram->bins[0].weight, c.bottom_bin_weight);
        EXPECT_EQ(histogram->bins[2047].weight, c.top_bin_weight);
        EXPECT_EQ(histogram->total_weight, c.total_weight);
    }
}

TEST(ToneHistogram, PollsAbortOnEveryThirtySecondRowOfAnImageWithData) {
    // Polls follow the rows, not the pixels: width 0 with 40 rows polls at rows 0 and 32, and 33
    // rows also polls twice, while null data or no rows gives no poll.
    struct Case {
        const char* what;
        A_long width, height;
        bool null_data;
        int polls;
        double total_weight;
    } cases[] = {
        {"null data", 3, 40, true, 0, 0.0},
        {"height 0", 3, 0, false, 0, 0.0},
        {"width 0, height 40", 0, 40, false, 2, 0.0},
        {"height 33", 1, 33, false, 2, 33.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer is always 3 by 40; the world's width, height and data are then overwritten to
        // describe a smaller or empty view.
        TestImage<PF_PixelFloat> image(3, 40);
        image.Fill([](A_long, A_long) { return OpaqueGrey(0.5f); });
        image.world()->width = c.width;
        image.world()->height = c.height;
        if (c.null_data) image.world()->data = nullptr;
        auto histogram = NewHistogram();
        for (bool range_pass : {true, false}) {
            AbortProbe probe;
            EXPECT_EQ(GatherToneStatsFloat(probe.InData(), *image.world(), *histogram, range_pass), PF_Err_NONE);
            EXPECT_EQ(probe.calls(), c.polls);
        }
        // 33 opaque pixels of the one-pixel-wide view, each weighing 1.
        EXPECT_EQ(histogram->total_weight, c.total_weight);
    }
}

// Each depth's function walks its own pixel record and conversion.
template <typename Pixel>
struct DepthGather;
template <>
struct DepthGather<PF_Pixel8> {
    // Maps each pixel record to its gatherer, so the typed test calls the one for its depth.
    static constexpr auto kGather = &GatherToneStats8;
};
template <>
struct DepthGather<PF_Pixel16> {
    static constexpr auto kGather = &GatherToneStats16;
};
template <>
struct DepthGather<PF_PixelFloat> {
    static constexpr auto kGather = &GatherToneStatsFloat;
};

template <typename Pixel>
class ToneHistogramDepth : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(ToneHistogramDepth, PixelRecords);

TYPED_TEST(ToneHistogramDepth, MeasuresTheDepthsOwnPixels) {
    using Pixel = TypeParam;
    // Channel values are given on the depth's full scale: full stands for 1 and full / 2 for one
    // half.
    const double full = PixelTraits<Pixel>::kFullScale;
    // Rows bottom-up, with padding: the record's stride and the row order both show.
    TestImage<Pixel> image(3, 2, RowOrder::BottomUp, 1);
    // Usable pixels are two opaque blacks (bin 0), two opaque whites (bin 2047) and a half-alpha
    // grey 0.5 between them; the alpha-0 pixel adds nothing.
    image.at(0, 0) = MakePixel<Pixel>(full, 0, 0, 0);
    image.at(1, 0) = MakePixel<Pixel>(full, full, full, full);
    image.at(2, 0) = MakePixel<Pixel>(0, full, full, full);  // not usable
    image.at(0, 1) = MakePixel<Pixel>(full / 2, full / 4, full / 4, full / 4);  // grey 0.5 (about, in 8 bits)
    image.at(1, 1) = MakePixel<Pixel>(full, full, full, full);
    image.at(2, 1) = MakePixel<Pixel>(full, 0, 0, 0);
    auto histogram = NewHistogram();
    AbortProbe probe;
    ASSERT_EQ(DepthGather<Pixel>::kGather(probe.InData(), *image.world(), *histogram, true), PF_Err_NONE);
    ASSERT_EQ(DepthGather<Pixel>::kGather(probe.InData(), *image.world(), *histogram, false), PF_Err_NONE);
    // One poll per pass: with two rows, neither pass reaches a second poll at row 32.
    EXPECT_EQ(probe.calls(), 2);
    EXPECT_EQ(histogram->min_asinh_luma, ReproducibleAsinh(0.0));
    EXPECT_EQ(histogram->max_asinh_luma, ReproducibleAsinh(1.0));
    EXPECT_EQ(histogram->bins[0].weight, 2.0);
    EXPECT_EQ(histogram->bins[0].chroma_weight, 0.0) << "black adds no chroma";
    EXPECT_EQ(histogram->bins[2047].weight, 2.0);
    EXPECT_EQ(histogram->bins[2047].luma_sum, 2.0);
    EXPECT_EQ(histogram->bins[2047].chroma_weight, 2.0) << "white is perfectly neutral";
    // The depth's own conversion of a half alpha, which for integer depths need not be exactly
    // 0.5.
    const double half_alpha = PlainPixel<Pixel>::AlphaToUnit(MakePixel<Pixel>(full / 2, 0, 0, 0).alpha);
    // Summed in another order than here: equal up to rounding.
    EXPECT_DOUBLE_EQ(histogram->total_weight, 4.0 + half_alpha);
    // Every unit of weight lands in some bin, so the bins must sum to the total.
    double binned = 0;
    for (const ToneBin& bin : histogram->bins) binned += bin.weight;
    EXPECT_DOUBLE_EQ(binned, histogram->total_weight);
}

}  // namespace
