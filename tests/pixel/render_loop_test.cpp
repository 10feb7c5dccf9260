/*
 * Tests RenderFrame, the common render loop, through the mean-target algorithm at all three pixel
 * depths. The tests cover placement by the output origin, row order by the sign of rowbytes, row
 * padding, images that are null or empty, amount clamping, blending and alpha, and abort.
 * AbortProbe supplies in_data whose abort callback counts its calls and can fail from a chosen
 * call onward. ExpectPlacedCopy checks the output against the source shifted by the origin. The
 * poll counts show which passes ran: each statistics pass and the pixel loop poll on rows 0, 32,
 * 64 and so on.
 */
#include "pixel/render_loop.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

#include "pixel/pixel_traits.h"
#include "tests/pixel/mean_target_algorithm.h"
#include "tests/support/abort_probe.h"
#include "tests/support/frame_checks.h"
#include "tests/support/test_image.h"
#include "tests/support/unreadable_memory.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The channel value that stands for 1.0 in this pixel type.
template <typename Pixel>
constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;

// A null reference makes the render inactive. in_data is taken by value so that a temporary from
// probe.InData can be passed and its address handed on.
template <typename Pixel>
PF_Err RenderIdentity(PF_InData in_data, const TestImage<Pixel>& source, const PF_EffectWorld* reference,
                      TestImage<Pixel>& output, double amount = 1.0) {
    using Algorithm = MeanTargetAlgorithm<TestMapping::Identity>;
    return RenderFrame<Pixel, Algorithm>(&in_data, source.world(), reference, output.world(), amount,
                                         Algorithm::kTable<Pixel>);
}

template <typename Pixel>
PF_Err RenderToMean(PF_InData in_data, const TestImage<Pixel>& source, const TestImage<Pixel>& reference,
                    TestImage<Pixel>& output, double amount = 1.0) {
    using Algorithm = MeanTargetAlgorithm<TestMapping::ReferenceMean>;
    return RenderFrame<Pixel, Algorithm>(&in_data, source.world(), reference.world(), output.world(), amount,
                                         Algorithm::kTable<Pixel>);
}

template <typename Pixel>
TestImage<Pixel> PatternImage(A_long width, A_long height, RowOrder order = RowOrder::TopDown) {
    TestImage<Pixel> image(width, height, order);
    image.Fill(PatternPixel<Pixel>);
    return image;
}

// Each typed test runs once for 8-bit, once for 16-bit and once for float pixels.
template <typename Pixel>
class RenderLoop : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(RenderLoop, PixelRecords);

TYPED_TEST(RenderLoop, PlacesTheSourceByTheOutputOrigin) {
    using Pixel = TypeParam;
    // The last two cases use the extreme A_long values, so the output lies far off the source. The
    // placed copy must still hold for them.
    struct Case {
        A_long origin_x, origin_y, output_width, output_height;
    } cases[] = {
        {0, 0, 20, 12},    // same size
        {0, 0, 29, 17},    // output larger than the source
        {-10, 5, 20, 12},  // source shifted left and down
        {4, -3, 9, 7},     // output smaller than the source
        {30, 0, 20, 12},   // wholly beside the source
        {std::numeric_limits<A_long>::min(), std::numeric_limits<A_long>::max(), 5, 3},
        {std::numeric_limits<A_long>::max(), std::numeric_limits<A_long>::min(), 5, 3},
    };
    const TestImage<Pixel> source = PatternImage<Pixel>(20, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "origin " << c.origin_x << ", " << c.origin_y);
        AbortProbe probe;
        // Inactive: no reference. Active: identity mapping against the source itself.
        for (const PF_EffectWorld* reference : {static_cast<const PF_EffectWorld*>(nullptr), source.world()}) {
            TestImage<Pixel> output(c.output_width, c.output_height);
            ASSERT_EQ(RenderIdentity(probe.InData(c.origin_x, c.origin_y), source, reference, output), PF_Err_NONE);
            ExpectPlacedCopy(source, output, c.origin_x, c.origin_y);
        }
    }
}

// want comes from top-down images and got from bottom-up ones, while at(x, y) addresses logical
// rows. Equal pixels therefore show that rows are found by the sign of rowbytes, for source,
// reference and output alike.
TYPED_TEST(RenderLoop, NegativeRowbytesAddressesRowsBottomUp) {
    using Pixel = TypeParam;
    const TestImage<Pixel> top_down = PatternImage<Pixel>(7, 5);
    const TestImage<Pixel> bottom_up = PatternImage<Pixel>(7, 5, RowOrder::BottomUp);
    ASSERT_LT(bottom_up.world()->rowbytes, 0);
    for (const TestImage<Pixel>* reference : {&top_down, &bottom_up}) {
        AbortProbe probe;
        TestImage<Pixel> want(9, 6);
        TestImage<Pixel> got(9, 6, RowOrder::BottomUp);
        ASSERT_EQ(RenderToMean(probe.InData(1, 1), top_down, *reference, want), PF_Err_NONE);
        ASSERT_EQ(RenderToMean(probe.InData(1, 1), bottom_up, *reference, got), PF_Err_NONE);
        for (A_long y = 0; y < 6; ++y)
            for (A_long x = 0; x < 9; ++x) ASSERT_TRUE(SameBits(got.at(x, y), want.at(x, y))) << x << ", " << y;
    }
}

// The output is 8 pixels wide plus 3 padding pixels, so each stored row is 11 pixels long. For
// example, row 2's padding is at storage indices 30 to 32. The check relies on TestImage filling
// padding with 0xA5 bytes.
TYPED_TEST(RenderLoop, RowPaddingIsNeverWritten) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = PatternImage<Pixel>(6, 4);
    TestImage<Pixel> output(8, 5, RowOrder::TopDown, /*padding=*/3);
    AbortProbe probe;
    ASSERT_EQ(RenderToMean(probe.InData(1, 0), source, source, output), PF_Err_NONE);
    const Pixel* storage = output.storage().data();
    Pixel marker;
    std::memset(&marker, 0xA5, sizeof marker);
    for (A_long y = 0; y < 5; ++y)
        for (A_long pad = 8; pad < 11; ++pad) EXPECT_TRUE(SameBits(storage[y * 11 + pad], marker));
}

// With no source pixels, every pixel of the 6 by 5 output must be zero in all channels, even
// though the reference is usable.
TYPED_TEST(RenderLoop, SourceWithoutPixelsGivesTransparentBlack) {
    using Pixel = TypeParam;
    TestImage<Pixel> source(4, 4);
    source.world()->data = nullptr;
    const TestImage<Pixel> reference = PatternImage<Pixel>(4, 4);
    TestImage<Pixel> output(6, 5);
    AbortProbe probe;
    ASSERT_EQ(RenderToMean(probe.InData(), source, reference, output), PF_Err_NONE);
    for (A_long y = 0; y < 5; ++y)
        for (A_long x = 0; x < 6; ++x) ASSERT_TRUE(SameBits(output.at(x, y), Pixel{}));
}

// None of the three cases may write the output or poll abort even once.
TYPED_TEST(RenderLoop, OutputWithoutPixelsIsLeftAloneAndAbortIsNeverCalled) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = PatternImage<Pixel>(4, 4);
    struct Case {
        const char* what;
        bool null_data;
        A_long width, height;
    } cases[] = {{"null data", true, 4, 4}, {"width 0", false, 0, 4}, {"height 0", false, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage<Pixel> output(4, 4);
        const auto before = output.storage();
        output.world()->width = c.width;
        output.world()->height = c.height;
        if (c.null_data) output.world()->data = nullptr;
        AbortProbe probe;
        EXPECT_EQ(RenderToMean(probe.InData(), source, source, output), PF_Err_NONE);
        EXPECT_EQ(probe.calls(), 0);
        EXPECT_TRUE(SameBits(output.storage(), before));
    }
}

// Every image is one row high, so each pass polls exactly once. That gives three polls when both
// statistics passes run and one when only the pixel loop runs. An amount of 2.5 must render like
// 1.0. Zero, negative, NaN and negative infinite amounts must give the placed copy after a single
// poll.
TYPED_TEST(RenderLoop, AmountIsClampedAndOnlyAPositiveAmountGathers) {
    using Pixel = TypeParam;
    // One row each: a render that gathers polls abort three times, one that does not polls once.
    TestImage<Pixel> source(3, 1);
    // Pixels are given as alpha, red, green, blue: opaque, red 0, green x quarters of full scale,
    // blue 0.
    source.Fill([](A_long x, A_long) { return MakePixel<Pixel>(kFullScale<Pixel>, 0, x * kFullScale<Pixel> / 4, 0); });
    TestImage<Pixel> reference(2, 1);
    reference.Fill([](A_long, A_long) {
        return MakePixel<Pixel>(kFullScale<Pixel>, kFullScale<Pixel>, kFullScale<Pixel>, kFullScale<Pixel>);
    });
    AbortProbe full_probe;
    TestImage<Pixel> at_full(3, 1);
    ASSERT_EQ(RenderToMean(full_probe.InData(), source, reference, at_full, 1.0), PF_Err_NONE);
    EXPECT_EQ(full_probe.calls(), 3);

    struct Case {
        double amount;
        bool like_full;  // otherwise the placed copy, without gathering
    } cases[] = {{2.5, true}, {1.0, true}, {0.0, false}, {-1.0, false}, {kNaN, false},
                 {-std::numeric_limits<double>::infinity(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        AbortProbe probe;
        TestImage<Pixel> output(3, 1);
        ASSERT_EQ(RenderToMean(probe.InData(), source, reference, output, c.amount), PF_Err_NONE);
        EXPECT_EQ(probe.calls(), c.like_full ? 3 : 1);
        ExpectPlacedCopy(c.like_full ? at_full : source, output, 0, 0);
    }
    // Every source pixel is opaque, so each one's red must become the white reference's full
    // scale.
    for (A_long x = 0; x < 3; ++x) {
        EXPECT_EQ(at_full.at(x, 0).red, kFullScale<Pixel>) << "every usable pixel is mapped";
    }
}

// Every reference pixel has alpha 0, so the reference has no weight and the output is the placed
// copy. Its 40 rows make the reference pass poll twice, on rows 0 and 32.
TYPED_TEST(RenderLoop, NoUsableReferencePixelGivesThePlacedCopyAfterGathering) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = PatternImage<Pixel>(5, 3);
    TestImage<Pixel> reference(5, 40);
    reference.Fill([](A_long x, A_long) { return MakePixel<Pixel>(0, x, x, x); });
    TestImage<Pixel> output(5, 3);
    AbortProbe probe;
    ASSERT_EQ(RenderToMean(probe.InData(), source, reference, output), PF_Err_NONE);
    EXPECT_EQ(probe.calls(), 1 + 2 + 1) << "source pass, reference pass (rows 0 and 32), pixel loop";
    ExpectPlacedCopy(source, output, 0, 0);
}

// A source without usable pixels leaves the output the placed copy whatever
// the reference holds, so the reference's pass polls as usual but never
// reads it: here its memory faults on any read.
TYPED_TEST(RenderLoop, NoUsableSourcePixelPollsTheReferencesRowsWithoutReadingThem) {
    using Pixel = TypeParam;
    // Alpha 0 throughout, so the source has no usable pixel.
    TestImage<Pixel> source(4, 3);
    source.Fill([](A_long x, A_long) { return MakePixel<Pixel>(0, x, x, x); });
    UnreadableMemory unreadable(sizeof(Pixel) * 2 * 40);
    ASSERT_NE(unreadable.data(), nullptr);
    const TestImage<Pixel> readable = PatternImage<Pixel>(2, 40);
    PF_EffectWorld reference = *readable.world();
    reference.data = unreadable.data();
    // rowbytes is set to the two-pixel width of the unreadable block, so that rows 0 and 32 both
    // fall inside it.
    reference.rowbytes = static_cast<A_long>(sizeof(Pixel) * 2);

    // Calls: source row 0, reference rows 0 and 32, output row 0.
    for (int failing_call : {-1, 1, 2, 3}) {
        SCOPED_TRACE(failing_call);
        TestImage<Pixel> output(4, 3);
        const auto before = output.storage();
        AbortProbe probe;
        // From this call onward, abort returns 21, and the render must pass 21 back without having
        // written the output.
        if (failing_call >= 0) probe.FailFromCall(failing_call, 21);
        const PF_InData in_data = probe.InData();
        using Algorithm = MeanTargetAlgorithm<TestMapping::ReferenceMean>;
        const PF_Err err = RenderFrame<Pixel, Algorithm>(&in_data, source.world(), &reference, output.world(), 1.0,
                                                         Algorithm::kTable<Pixel>);
        if (failing_call < 0) {
            EXPECT_EQ(err, PF_Err_NONE);
            EXPECT_EQ(probe.calls(), 4);
            ExpectPlacedCopy(source, output, 0, 0);
        } else {
            EXPECT_EQ(err, 21);
            EXPECT_EQ(probe.calls(), failing_call + 1);
            EXPECT_TRUE(SameBits(output.storage(), before));
        }
    }
}

// Pixels are given as alpha, red, green, blue. An amount of 0.5 moves each usable pixel's straight
// colour halfway toward the reference's white. The alpha-0 pixel is not usable and must be copied
// unchanged.
TYPED_TEST(RenderLoop, BlendsByTheAmountAndKeepsAlphaAndUnusablePixels) {
    using Pixel = TypeParam;
    const double full = kFullScale<Pixel>;
    TestImage<Pixel> source(3, 1);
    source.at(0, 0) = MakePixel<Pixel>(full, 0, full, 0);            // opaque green
    source.at(1, 0) = MakePixel<Pixel>(0, full / 2, 7, 3);            // alpha 0: copied as is
    source.at(2, 0) = MakePixel<Pixel>(full / 2, 0, full / 4, 0);     // half alpha
    TestImage<Pixel> reference(1, 1);
    reference.at(0, 0) = MakePixel<Pixel>(full, full, full, full);  // target white
    TestImage<Pixel> output(3, 1);
    AbortProbe probe;
    ASSERT_EQ(RenderToMean(probe.InData(), source, reference, output, 0.5), PF_Err_NONE);
    // Halfway to white, premultiplied again: 0.5 and 1.0 at full alpha; 0.25 and 0.5 at half alpha.
    EXPECT_TRUE(SameBits(output.at(0, 0), MakePixel<Pixel>(full, PlainPixel<Pixel>::Store(0.5), full,
                                                           PlainPixel<Pixel>::Store(0.5))));
    EXPECT_TRUE(SameBits(output.at(1, 0), source.at(1, 0)));
    // Half alpha is exact in 16 bits and float only.
    if constexpr (!std::is_same_v<Pixel, PF_Pixel8>) {
        EXPECT_TRUE(SameBits(output.at(2, 0), MakePixel<Pixel>(full / 2, PlainPixel<Pixel>::Store(0.25),
                                                               PlainPixel<Pixel>::Store(0.375),
                                                               PlainPixel<Pixel>::Store(0.25))));
    }
}

// With the identity mapping and no reference, only the pixel loop polls, on rows 0, 32 and 64. A
// failure at poll n leaves exactly the rows before row 32 times n written. For example, failing
// call 1 leaves rows 0 to 31 copied.
TYPED_TEST(RenderLoop, AbortInThePixelLoopStopsBeforeTheRowItIsPolledOn) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = PatternImage<Pixel>(3, 70);
    struct Case {
        int failing_call;
        A_long rows_written;
    } cases[] = {{0, 0}, {1, 32}, {2, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows_written);
        TestImage<Pixel> output(3, 70);
        // A fresh image of the same size shows what unwritten rows of output must still hold.
        const TestImage<Pixel> untouched(3, 70);
        AbortProbe probe;
        probe.FailFromCall(c.failing_call, 77);
        EXPECT_EQ(RenderIdentity(probe.InData(), source, nullptr, output), 77);
        EXPECT_EQ(probe.calls(), c.failing_call + 1);
        for (A_long y = 0; y < 70; ++y) {
            const TestImage<Pixel>& want = y < c.rows_written ? source : untouched;
            for (A_long x = 0; x < 3; ++x) ASSERT_TRUE(SameBits(output.at(x, y), want.at(x, y))) << "row " << y;
        }
    }
}

// With 40 rows, each statistics pass polls on rows 0 and 32. A failure at any of those four calls
// must leave the output exactly as it was.
TYPED_TEST(RenderLoop, AbortInAStatisticsPassLeavesTheOutputUntouched) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = PatternImage<Pixel>(3, 40);
    // Calls: source rows 0 and 32, then reference rows 0 and 32.
    for (int failing_call : {0, 1, 2, 3}) {
        SCOPED_TRACE(failing_call);
        TestImage<Pixel> output(3, 40);
        const auto before = output.storage();
        AbortProbe probe;
        probe.FailFromCall(failing_call, 9);
        EXPECT_EQ(RenderToMean(probe.InData(), source, source, output), 9);
        EXPECT_EQ(probe.calls(), failing_call + 1);
        EXPECT_TRUE(SameBits(output.storage(), before));
    }
}

// The number of polls is the number of rows rounded up to a multiple of 32, divided by 32. So 33
// rows give 2 polls and 65 rows give 3.
TYPED_TEST(RenderLoop, PollsAbortOnRowsThatAreMultiplesOf32) {
    using Pixel = TypeParam;
    for (auto [rows, polls] : {std::pair{1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}}) {
        const TestImage<Pixel> source = PatternImage<Pixel>(2, rows);
        TestImage<Pixel> output(2, rows);
        AbortProbe probe;
        ASSERT_EQ(RenderIdentity(probe.InData(), source, nullptr, output), PF_Err_NONE);
        EXPECT_EQ(probe.calls(), polls) << rows << " rows";
    }
}

// Fields are alpha, red, green, blue, and 16-bit full scale is 32768. Alpha 40000 counts as weight
// one and is kept in the output. The reference's straight mean, red 1.0 and green 0.5, is stored
// as 32768 and 16384.
TEST(RenderLoop16, AlphaAboveFullScaleGetsWeightOneAndKeepsItsValue) {
    TestImage<PF_Pixel16> source(1, 1);
    source.at(0, 0) = {40000, 40000, 20000, 0};
    TestImage<PF_Pixel16> reference(1, 1);
    reference.at(0, 0) = {32768, 32768, 16384, 0};
    TestImage<PF_Pixel16> output(1, 1);
    AbortProbe probe;
    ASSERT_EQ(RenderToMean(probe.InData(), source, reference, output), PF_Err_NONE);
    EXPECT_TRUE(SameBits(output.at(0, 0), PF_Pixel16{40000, 32768, 16384, 0}));

    // With the identity mapping a channel above full scale comes back as full scale.
    TestImage<PF_Pixel16> identity(1, 1);
    ASSERT_EQ(RenderIdentity(probe.InData(), source, source.world(), identity), PF_Err_NONE);
    EXPECT_TRUE(SameBits(identity.at(0, 0), PF_Pixel16{40000, 32768, 20000, 0}));
}

// Fields are alpha, red, green, blue. Alpha 2.0 and infinite alpha both count as weight one and
// keep their alpha. The reference's colour 1.7, -0.2, 0.5 is stored as it is, without clamping.
// Pixels with NaN alpha or a NaN channel are unusable and are copied unchanged.
TEST(RenderLoopFloat, AlphaAboveOneIsWeightOneAndNewColoursAreStoredUnclamped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TestImage<PF_PixelFloat> source(4, 1);
    source.at(0, 0) = {2.0f, 3.0f, 0.5f, 0.5f};
    source.at(1, 0) = {inf, 0.5f, 0.5f, 0.5f};
    source.at(2, 0) = {nan, 0.5f, 0.5f, 0.5f};
    source.at(3, 0) = {0.5f, 0.25f, nan, 0.25f};
    TestImage<PF_PixelFloat> reference(1, 1);
    reference.at(0, 0) = {1.0f, 1.7f, -0.2f, 0.5f};
    TestImage<PF_PixelFloat> output(4, 1);
    AbortProbe probe;
    ASSERT_EQ(RenderToMean(probe.InData(), source, reference, output), PF_Err_NONE);
    EXPECT_TRUE(SameBits(output.at(0, 0), PF_PixelFloat{2.0f, 1.7f, -0.2f, 0.5f}));
    EXPECT_TRUE(SameBits(output.at(1, 0), PF_PixelFloat{inf, 1.7f, -0.2f, 0.5f}));
    EXPECT_TRUE(SameBits(output.at(2, 0), source.at(2, 0)));
    EXPECT_TRUE(SameBits(output.at(3, 0), source.at(3, 0)));
}

}  // namespace
