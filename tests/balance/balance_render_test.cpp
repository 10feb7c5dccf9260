/*
 * Tests the balance-match render routine at 8-bit, 16-bit and float depth, with kRender picking
 * the routine for each pixel record type. Each test builds images with MakeImage or Fill and
 * renders them through Render. The output is then compared pixel by pixel with the source, with a
 * hand-computed target, or with a complete run. AbortProbe supplies the in_data and counts abort
 * polls. Its counts pin down where the routine polls, and FailFromCall makes a chosen poll return
 * an error.
 */
#include "balance/balance_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "pixel/pixel_traits.h"
#include "shell/effect_descriptor.h"
#include "tests/reference/plain_pixel.h"
#include "tests/support/abort_probe.h"
#include "tests/support/frame_checks.h"
#include "tests/support/test_image.h"
#include "tests/support/unreadable_memory.h"

namespace {

template <typename Pixel>
constexpr DepthRenderFn kRender =
    RoutineForDepth<Pixel>(RenderBalanceMatch8, RenderBalanceMatch16, RenderBalanceMatchFloat);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <typename Pixel>
constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;

// in_data is taken by value, so the routine receives a pointer to this call's own copy of the
// probe's record.
template <typename Pixel>
PF_Err Render(PF_InData in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
              TestImage<Pixel>& output, double amount) {
    return kRender<Pixel>(&in_data, source, reference, output.world(), amount);
}

// Index 0 is red, 1 is green, and any other index is blue.
double StraightChannel(const StraightColor& color, int channel) {
    return channel == 0 ? color.red : channel == 1 ? color.green : color.blue;
}

// Every kind of alpha (full, half, none, a fifth), colours never above alpha;
// the transparent pixels carry colour so that a copy of them shows.
template <typename Pixel>
Pixel VariedPixel(A_long x, A_long y) {
    // The alpha cycles with (x + 2y) % 4: (0,0) is full, (1,0) is half, (2,0) is none, and (3,0)
    // is a fifth.
    const double alphas[] = {1.0, 0.5, 0.0, 0.2};
    const double a = alphas[(x + 2 * y) % 4] * kFullScale<Pixel>;
    if (a == 0) return MakePixel<Pixel>(0, 3, 2, 1);
    // Each factor (n % 101) / 100 is at most 1, so a premultiplied channel never exceeds its
    // alpha.
    return MakePixel<Pixel>(a, (x * 37 + y * 11) % 101 / 100.0 * a, (x * 13 + y * 29) % 101 / 100.0 * a,
                            (x * 5 + y * 3) % 101 / 100.0 * a);
}

// One straight colour at full alpha and at a lower alpha (0.2, 0.4, 0.6 in 8
// bits; 0.25, 0.5, 0.75 otherwise), exactly representable at both.
template <typename Pixel>
std::array<Pixel, 2> SolidColourPixels();
template <>
std::array<PF_Pixel8, 2> SolidColourPixels<PF_Pixel8>() {
    // At 8 bits the lower alpha is 85, a third of 255: 17/85, 34/85 and 51/85 give the same 0.2,
    // 0.4 and 0.6 as 51/255, 102/255 and 153/255.
    return {PF_Pixel8{255, 51, 102, 153}, PF_Pixel8{85, 17, 34, 51}};
}
template <>
std::array<PF_Pixel16, 2> SolidColourPixels<PF_Pixel16>() {
    // At 16 bits 32768 is full alpha: 4096/16384 and 8192/32768 are both 0.25.
    return {PF_Pixel16{32768, 8192, 16384, 24576}, PF_Pixel16{16384, 4096, 8192, 12288}};
}
template <>
std::array<PF_PixelFloat, 2> SolidColourPixels<PF_PixelFloat>() {
    return {PF_PixelFloat{1.0f, 0.25f, 0.5f, 0.75f}, PF_PixelFloat{0.5f, 0.125f, 0.25f, 0.375f}};
}

enum class Content { Varied, SolidColour, Transparent, NoData, None };

template <typename Pixel>
TestImage<Pixel> MakeImage(Content content, A_long width, A_long height) {
    TestImage<Pixel> image(width, height);
    switch (content) {
        case Content::Varied: image.Fill(VariedPixel<Pixel>); break;
        case Content::SolidColour:
            image.Fill([](A_long x, A_long y) {
                // (x + y) % 3 picks full alpha for 0, the lower alpha for 1, and a transparent
                // pixel carrying colour 9 for 2.
                return (x + y) % 3 == 2 ? MakePixel<Pixel>(0, 9, 9, 9) : SolidColourPixels<Pixel>()[(x + y) % 3];
            });
            break;
        case Content::Transparent: image.Fill([](A_long x, A_long) { return MakePixel<Pixel>(0, x, x, x); }); break;
        case Content::NoData:
        case Content::None:
            // NoData and None build the same image with no pixel data; None differs only in that
            // Render is then handed nullptr instead of the world.
            image.Fill(PatternPixel<Pixel>);
            image.world()->data = nullptr;
            break;
    }
    return image;
}

// A new colour v (0..1 scale, premultiplied) stored within half a
// quantisation step after the clamp, or, in float, within float rounding.
template <typename Pixel>
void ExpectStoredNear(double stored, double v) {
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        // Float output is compared unclamped, with a tolerance that grows with the value once it
        // exceeds 1.
        EXPECT_NEAR(stored, v, 1e-6 * std::max(1.0, std::fabs(v)));
    } else {
        // Integer depths clamp first, then scale. Example: v = 0.2 in 8 bits gives 51, and any
        // stored value from 50.5 to 51.5 passes.
        EXPECT_NEAR(stored, std::clamp(v, 0.0, 1.0) * kFullScale<Pixel>, 0.5 + 1e-9);
    }
}

template <typename Pixel>
class BalanceRender : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(BalanceRender, PixelRecords);

TYPED_TEST(BalanceRender, AReferenceIdenticalToTheSourceGivesTheSourceBack) {
    using Pixel = TypeParam;
    // Only the source is built bottom-up, so the identity must also hold when the source and
    // reference rows are laid out differently.
    TestImage<Pixel> source(19, 37, RowOrder::BottomUp);
    source.Fill(VariedPixel<Pixel>);
    const TestImage<Pixel> reference = MakeImage<Pixel>(Content::Varied, 19, 37);
    TestImage<Pixel> output(19, 37);
    AbortProbe probe;
    ASSERT_EQ(Render(probe.InData(), source.world(), reference.world(), output, 1.0), PF_Err_NONE);
    EXPECT_EQ(probe.calls(), 6) << "two polls in each of source pass, reference pass and pixel loop";
    for (A_long y = 0; y < 37; ++y) {
        for (A_long x = 0; x < 19; ++x) {
            const Pixel& got = output.at(x, y);
            const Pixel& want = source.at(x, y);
            // Float is checked within 1e-7 rather than bit for bit, because subtracting and
            // re-adding the mean can round. Integer depths must land back on the same level.
            if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
                if (want.alpha == 0) {
                    ASSERT_TRUE(SameBits(got, want));
                    continue;
                }
                ASSERT_TRUE(SameBits(got.alpha, want.alpha));
                for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(ColourChannel(got, ch), ColourChannel(want, ch), 1e-7);
            } else {
                ASSERT_TRUE(SameBits(got, want)) << "at (" << x << ", " << y << "): " << got << " want " << want;
            }
        }
    }
}

// Where every usable pixel maps to one target colour T (a solid-colour source
// has gain 1 and moves to the reference mean; a solid reference gives gain 0),
// the output is w * (c + (T - c) * amount), amount limited to 1.
TYPED_TEST(BalanceRender, MovesEveryUsablePixelToTheReferenceMeanByTheAmount) {
    using Pixel = TypeParam;
    const double full = kFullScale<Pixel>;
    struct Case {
        const char* what;
        Content source;
        Content reference;
        double amount;
    } cases[] = {
        {"solid source, amount 1", Content::SolidColour, Content::Varied, 1.0},
        {"solid source, amount 0.5 lands halfway", Content::SolidColour, Content::Varied, 0.5},
        {"solid source, amount 2.5 as 1", Content::SolidColour, Content::Varied, 2.5},
        {"solid reference: gain 0", Content::Varied, Content::SolidColour, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestImage<Pixel> source = MakeImage<Pixel>(c.source, 7, 5);
        // Of another size than the source and the output: measured whole.
        TestImage<Pixel> reference(13, 9);
        if (c.reference == Content::Varied) {
            reference.Fill(PatternPixel<Pixel>);
        } else {
            // Every reference pixel is the same opaque colour, so its spread is zero and the gain
            // is 0.
            reference.Fill([](A_long, A_long) { return SolidColourPixels<Pixel>()[0]; });
        }
        // Opaque reference: its mean is the plain mean of its straight colours.
        double target[3] = {};
        for (int ch = 0; ch < 3; ++ch) {
            for (A_long y = 0; y < 9; ++y)
                for (A_long x = 0; x < 13; ++x) target[ch] += ColourChannel(reference.at(x, y), ch) / full;
            target[ch] /= 13 * 9;
        }
        // The 2.5 case is expected to behave exactly like amount 1.
        const double amount = std::min(c.amount, 1.0);

        TestImage<Pixel> output(7, 5);
        AbortProbe probe;
        ASSERT_EQ(Render(probe.InData(), source.world(), reference.world(), output, c.amount), PF_Err_NONE);
        for (A_long y = 0; y < 5; ++y) {
            for (A_long x = 0; x < 7; ++x) {
                SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
                const Pixel& in = source.at(x, y);
                const Pixel& out = output.at(x, y);
                StraightColor color;
                double weight;
                // Pixels that Unpremultiply rejects are not balanced and must be copied bit for
                // bit.
                if (!Unpremultiply(in, color, weight)) {
                    EXPECT_TRUE(SameBits(out, in)) << "unusable pixels are copied";
                    continue;
                }
                EXPECT_TRUE(SameBits(out.alpha, in.alpha));
                for (int ch = 0; ch < 3; ++ch) {
                    const double straight = StraightChannel(color, ch);
                    // Example: an 8-bit straight red of 0.2 at weight 1, with target 0.5 and
                    // amount 0.5, expects 0.35 × 255 = 89.25, so 89 passes.
                    ExpectStoredNear<Pixel>(ColourChannel(out, ch),
                                            weight * (straight + (target[ch] - straight) * amount));
                }
            }
        }
    }
}

TYPED_TEST(BalanceRender, WithoutAnActiveTransferTheOutputIsThePlacedSource) {
    using Pixel = TypeParam;
    struct Case {
        const char* what;
        Content source;
        Content reference;
        double amount;
        int polls;  // 1: only the pixel loop; more: the gathering passes ran
    } cases[] = {
        {"no reference", Content::Varied, Content::None, 1.0, 1},
        {"reference without pixel data", Content::Varied, Content::NoData, 1.0, 1},
        {"amount 0", Content::Varied, Content::Varied, 0.0, 1},
        {"amount -1", Content::Varied, Content::Varied, -1.0, 1},
        {"amount NaN", Content::Varied, Content::Varied, kNaN, 1},
        {"no usable reference pixel", Content::Varied, Content::Transparent, 1.0, 3},
        {"no usable source pixel", Content::Transparent, Content::Varied, 1.0, 3},
        {"source without pixel data: its pass does not poll", Content::NoData, Content::Varied, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestImage<Pixel> source = MakeImage<Pixel>(c.source, 6, 5);
        const TestImage<Pixel> reference = MakeImage<Pixel>(c.reference, 5, 4);
        TestImage<Pixel> output(9, 7);
        AbortProbe probe;
        // The same offset (2, -1) goes to InData and to ExpectPlacedCopy, so the copy is checked
        // where the in_data places the smaller source in the 9×7 output.
        ASSERT_EQ(Render(probe.InData(2, -1), source.world(),
                         c.reference == Content::None ? nullptr : reference.world(), output, c.amount),
                  PF_Err_NONE);
        // With no reference, no reference data, or an amount of 0, negative or NaN, only the pixel
        // loop polls once. With transparent images both gathering passes also poll once each. A
        // source without data skips only its own pass's poll.
        EXPECT_EQ(probe.calls(), c.polls);
        ExpectPlacedCopy(source, output, 2, -1);
    }
}

TYPED_TEST(BalanceRender, AbortInAGatheringPassReturnsAtOnceAndLeavesTheOutputUntouched) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = MakeImage<Pixel>(Content::Varied, 4, 40);
    const TestImage<Pixel> reference = MakeImage<Pixel>(Content::Varied, 4, 40);
    // A reference of the same shape whose pixels fault when read.
    UnreadableMemory unreadable(sizeof(Pixel) * 4 * 40);
    ASSERT_NE(unreadable.data(), nullptr);
    PF_EffectWorld unreadable_reference = *reference.world();
    unreadable_reference.data = unreadable.data();
    unreadable_reference.rowbytes = static_cast<A_long>(sizeof(Pixel) * 4);

    // Polls: source rows 0 and 32 (calls 0, 1), then reference rows 0 and 32 (calls 2, 3).
    struct Case {
        const char* what;
        int failing_call;
        const PF_EffectWorld* reference;
    } cases[] = {
        {"source row 0: the reference is never read", 0, &unreadable_reference},
        {"source row 32: the reference is never read", 1, &unreadable_reference},
        {"reference row 0", 2, reference.world()},
        {"reference row 32", 3, reference.world()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestImage<Pixel> output(4, 40);
        // The storage is snapshotted before the render, so any write by the routine shows as a
        // difference.
        const auto before = output.storage();
        AbortProbe probe;
        probe.FailFromCall(c.failing_call, 1234);
        // The probe's error value 1234 must come back unchanged as the routine's result.
        EXPECT_EQ(Render(probe.InData(), source.world(), c.reference, output, 1.0), 1234);
        // Calls are counted from 0, so failing at call n means exactly n + 1 polls: nothing polls
        // after the failure.
        EXPECT_EQ(probe.calls(), c.failing_call + 1);
        EXPECT_TRUE(SameBits(output.storage(), before));
    }
}

TYPED_TEST(BalanceRender, AbortAtOutputRow64LeavesTheRowsBeforeItWritten) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = MakeImage<Pixel>(Content::Varied, 3, 70);
    // With only ten rows the reference pass polls once, at row 0.
    TestImage<Pixel> reference(5, 10);
    reference.Fill(PatternPixel<Pixel>);
    TestImage<Pixel> complete(3, 70);
    AbortProbe complete_probe;
    ASSERT_EQ(Render(complete_probe.InData(), source.world(), reference.world(), complete, 1.0), PF_Err_NONE);

    // Polls: source rows 0, 32, 64 (calls 0-2), reference row 0 (3), output rows 0, 32, 64 (4-6).
    TestImage<Pixel> output(3, 70);
    // A freshly built image of the same size gives the content of output rows never written.
    const TestImage<Pixel> untouched(3, 70);
    AbortProbe probe;
    probe.FailFromCall(6, 55);
    EXPECT_EQ(Render(probe.InData(), source.world(), reference.world(), output, 1.0), 55);
    EXPECT_EQ(probe.calls(), 7);
    for (A_long y = 0; y < 70; ++y) {
        // Rows 0 to 63 are written before the poll at row 64 fails. Row 64 and later must still
        // hold their initial content.
        const TestImage<Pixel>& want = y < 64 ? complete : untouched;
        for (A_long x = 0; x < 3; ++x) ASSERT_TRUE(SameBits(output.at(x, y), want.at(x, y))) << "row " << y;
    }
}

}  // namespace
