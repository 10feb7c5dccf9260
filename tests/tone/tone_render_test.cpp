/*
 * Tests the tone-match render routines at 8-bit, 16-bit and float depth, each test running once
 * per pixel type. Render builds the host input from an AbortProbe, which counts every abort poll
 * and can be told to fail from a given call, then calls the routine for the pixel's depth. Scene
 * draws synthetic frames with a known luma range and cast, and Measure reads back luma percentiles
 * and warmth without using the effect's own code. The tests cover identity, the cases that give
 * only a placed copy, abort timing, measuring a reference of another size whole, and movement
 * toward the reference.
 */
#include "tone/tone_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pixel/pixel_traits.h"
#include "shell/effect_descriptor.h"
#include "tests/reference/plain_pixel.h"
#include "tests/support/abort_probe.h"
#include "tests/support/frame_checks.h"
#include "tests/support/synthetic_pixels.h"
#include "tests/support/test_image.h"
#include "tests/support/unreadable_memory.h"

namespace {

// Passed as an amount that must leave the effect inactive, like 0 and -1.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <typename Pixel>
PF_Err Render(AbortProbe& probe, const TestImage<Pixel>& source, const PF_EffectWorld* reference,
              TestImage<Pixel>& output, double amount = 1.0, A_long origin_x = 0, A_long origin_y = 0) {
    // The origin goes into the host input, so the tests can check that the output is placed at an
    // offset; each poll the routine makes is counted by this probe.
    const PF_InData in_data = probe.InData(origin_x, origin_y);
    // Picks one of the three routines by the Pixel type, so one typed test covers 8-bit, 16-bit
    // and float depth.
    const DepthRenderFn render = RoutineForDepth<Pixel>(RenderToneMatch8, RenderToneMatch16, RenderToneMatchFloat);
    return render(&in_data, source.world(), reference, output.world(), amount);
}

// A straight colour at an alpha, premultiplied and stored as the host stores it.
template <typename Pixel>
Pixel Stored(double alpha, double red, double green, double blue) {
    using Traits = PlainPixel<Pixel>;
    Pixel pixel;
    // Alpha is stored first and read back, so the colour is multiplied by the alpha as quantized
    // at this depth, not by the requested value; this keeps the stored pixel consistent with what
    // the routine unpremultiplies.
    pixel.alpha = Traits::Store(alpha);
    const double unit_alpha = Traits::AlphaToUnit(pixel.alpha);
    pixel.red = Traits::Store(red * unit_alpha);
    pixel.green = Traits::Store(green * unit_alpha);
    pixel.blue = Traits::Store(blue * unit_alpha);
    return pixel;
}

// A photograph-like frame: a diagonal gradient of near-neutral colour with
// a cast relative to luma and some noise, a small saturated red patch, a
// half-transparent column every seventh and a scatter of transparent pixels.
struct SceneLook {
    double darkest, brightest;  // luma at the two ends of the gradient
    // For example, -0.06 puts red 6% under luma and 0.08 puts blue 8% over it, before the noise is
    // added.
    double red_cast, blue_cast;  // channel / luma - 1, before noise
};

template <typename Pixel>
TestImage<Pixel> Scene(A_long width, A_long height, const SceneLook& look, std::uint64_t seed) {
    TestImage<Pixel> image(width, height);
    Noise noise(seed);
    image.Fill([&](A_long x, A_long y) {
        // The gradient parameter runs from 0 at (0, 0) to 1 at (width - 1, height - 1); for 40 by
        // 30 the divisor is 39 + 14.5 = 53.5.
        const double t = (x + 0.5 * y) / (width - 1 + 0.5 * (height - 1));
        const double luma = look.darkest + (look.brightest - look.darkest) * t;
        const double red = luma * (1 + look.red_cast + 0.02 * noise.Next());
        // Green carries no cast, so luma stays close to the gradient's value while red and blue
        // move apart.
        const double green = luma * (1 + 0.02 * noise.Next());
        const double blue = luma * (1 + look.blue_cast + 0.02 * noise.Next());
        // The transparent scatter takes precedence, so a pixel in a half-transparent column whose
        // x + y is a multiple of 23 is fully transparent.
        const double alpha = (x + y) % 23 == 0 ? 0.0 : (x % 7 == 3 ? 0.5 : 1.0);
        // A 4 by 4 patch starting at (width / 8, height / 4); for 64 by 48 it covers x 8 to 11 and
        // y 12 to 15.
        const bool patch = x >= width / 8 && x < width / 8 + 4 && y >= height / 4 && y < height / 4 + 4;
        return patch ? Stored<Pixel>(alpha, 0.8, 0.1, 0.1) : Stored<Pixel>(alpha, red, green, blue);
    });
    return image;
}

// What the effect is meant to change, measured independently of its code:
// the alpha-weighted 5th, 50th and 95th percentile of luma, and the mean of
// (red - blue) / luma over the near-neutral pixels.
struct MeasuredLook {
    double luma_percentile[3];
    double warmth;
};

template <typename Pixel>
MeasuredLook Measure(const TestImage<Pixel>& image) {
    std::vector<std::pair<double, double>> lumas;  // luma, weight
    double warmth_sum = 0, neutral_weight = 0, total_weight = 0;
    for (A_long y = 0; y < image.world()->height; ++y) {
        for (A_long x = 0; x < image.world()->width; ++x) {
            StraightColor c;
            double weight;
            // Pixels that Unpremultiply rejects are skipped and add no weight to either the
            // percentiles or the warmth.
            if (!Unpremultiply(image.at(x, y), c, weight)) continue;
            const double luma = 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
            lumas.emplace_back(luma, weight);
            total_weight += weight;
            const double brightest = std::max({c.red, c.green, c.blue});
            const double darkest = std::min({c.red, c.green, c.blue});
            // Near-neutral means a spread of under 30% of the brightest channel; the red patch at
            // (0.8, 0.1, 0.1) has a spread of 0.875, so it never counts toward warmth.
            if (luma > 0.02 && (brightest - darkest) / brightest < 0.3) {
                warmth_sum += weight * (c.red - c.blue) / luma;
                neutral_weight += weight;
            }
        }
    }
    // Sorting by luma puts the pairs in order, so a running sum of the weights walks the weighted
    // distribution.
    std::sort(lumas.begin(), lumas.end());
    MeasuredLook look{{0, 0, 0}, warmth_sum / neutral_weight};
    const double fractions[3] = {0.05, 0.5, 0.95};
    for (int i = 0; i < 3; ++i) {
        double running = 0;
        for (const auto& [luma, weight] : lumas) {
            running += weight;
            // A percentile is the first luma at which the cumulative weight reaches its fraction
            // of the total; with 100 pixels of weight 1, the 5th percentile is the fifth-smallest
            // luma.
            if (running >= fractions[i] * total_weight) {
                look.luma_percentile[i] = luma;
                break;
            }
        }
    }
    return look;
}

template <typename Pixel>
bool SameImage(const TestImage<Pixel>& a, const TestImage<Pixel>& b) {
    // Compares the storage bit for bit, which is stricter than comparing values.
    return SameBits(a.storage(), b.storage());
}

// Luma from 0.06 to 0.4 with red under and blue over: dark, flat and cool. kWarmBright has a
// higher and wider range and a reversed cast.
const SceneLook kCoolDim{0.06, 0.4, -0.06, 0.08};
const SceneLook kWarmBright{0.25, 0.85, 0.07, -0.07};

template <typename Pixel>
class ToneRender : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(ToneRender, PixelRecords);

TYPED_TEST(ToneRender, ReferenceIdenticalToTheSourceGivesTheSourceBack) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = Scene<Pixel>(40, 30, kCoolDim, 1);
    // With the reference equal to the source, both a full and a partial amount must return the
    // source unchanged.
    for (double amount : {1.0, 0.5}) {
        SCOPED_TRACE(amount);
        TestImage<Pixel> output(40, 30);
        AbortProbe probe;
        ASSERT_EQ(Render(probe, source, source.world(), output, amount), PF_Err_NONE);
        // With 30 rows, each of the four passes and the pixel loop polls once, at row 0.
        EXPECT_EQ(probe.calls(), 4 + 1) << "four passes and the pixel loop";
        for (A_long y = 0; y < 30; ++y) {
            for (A_long x = 0; x < 40; ++x) {
                const Pixel& got = output.at(x, y);
                const Pixel& want = source.at(x, y);
                // Float output is computed in double and stored as float, so it is compared within
                // a few float ulps; the integer depths must match exactly.
                if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
                    // Equal up to double rounding, then stored as float.
                    ASSERT_EQ(got.alpha, want.alpha);
                    ASSERT_FLOAT_EQ(got.red, want.red) << x << ", " << y;
                    ASSERT_FLOAT_EQ(got.green, want.green) << x << ", " << y;
                    ASSERT_FLOAT_EQ(got.blue, want.blue) << x << ", " << y;
                } else {
                    ASSERT_TRUE(SameBits(got, want)) << "at (" << x << ", " << y << "): " << got << " want " << want;
                }
            }
        }
    }
}

TYPED_TEST(ToneRender, InactiveCallsGiveThePlacedCopy) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = Scene<Pixel>(8, 40, kCoolDim, 2);
    TestImage<Pixel> without_data = Scene<Pixel>(8, 40, kWarmBright, 3);
    without_data.world()->data = nullptr;
    TestImage<Pixel> transparent_source(8, 40);
    transparent_source.Fill([](A_long x, A_long) { return MakePixel<Pixel>(0, 5, 6, x); });
    const TestImage<Pixel> reference = Scene<Pixel>(12, 40, kWarmBright, 4);
    TestImage<Pixel> transparent_reference(12, 40);
    transparent_reference.Fill([](A_long x, A_long) { return MakePixel<Pixel>(0, 1, 2, x); });
    // A reference whose pixels fault when read.
    UnreadableMemory unreadable(sizeof(Pixel) * 12 * 40);
    ASSERT_NE(unreadable.data(), nullptr);
    // Copies the reference's geometry but points its data at memory that faults, with rows packed
    // 12 pixels wide.
    PF_EffectWorld unreadable_reference = *reference.world();
    unreadable_reference.data = unreadable.data();
    unreadable_reference.rowbytes = static_cast<A_long>(sizeof(Pixel) * 12);

    // Every image has 40 rows: two polls per pass and two in the pixel loop.
    struct Case {
        const char* what;
        const TestImage<Pixel>* source;
        const PF_EffectWorld* reference;
        double amount;
        int polls;
    } cases[] = {
        {"no reference", &source, nullptr, 1.0, 2},
        {"reference without data", &source, without_data.world(), 1.0, 2},
        {"amount 0", &source, reference.world(), 0.0, 2},
        {"amount -1", &source, reference.world(), -1.0, 2},
        {"amount NaN", &source, reference.world(), kNaN, 2},
        {"no usable reference pixel", &source, transparent_reference.world(), 1.0, 2 + 2 + 2 + 2 + 2},
        {"no usable source pixel: the reference's passes poll but never read it", &transparent_source,
         &unreadable_reference, 1.0, 2 + 2 + 2 + 2 + 2},
        {"source without data", &without_data, reference.world(), 1.0, 2 + 2 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Output one column wider than the source at origin (2, -1), so a copy that ignores the
        // offset would fail the check.
        TestImage<Pixel> output(9, 40);
        AbortProbe probe;
        ASSERT_EQ(Render(probe, *c.source, c.reference, output, c.amount, 2, -1), PF_Err_NONE);
        EXPECT_EQ(probe.calls(), c.polls);
        ExpectPlacedCopy(*c.source, output, 2, -1);
    }
}

TYPED_TEST(ToneRender, AbortInTheReferencesRangePassLeavesTheOutputUntouched) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = Scene<Pixel>(6, 40, kCoolDim, 5);
    const TestImage<Pixel> reference = Scene<Pixel>(7, 40, kWarmBright, 6);
    // Calls 0-3: the source's two passes; 4 and 5: the reference's range pass at rows 0 and 32.
    for (int failing_call : {4, 5}) {
        SCOPED_TRACE(failing_call);
        TestImage<Pixel> output(6, 40);
        const TestImage<Pixel> untouched(6, 40);
        AbortProbe probe;
        // From this call onward the probe reports error 13, which the render must return
        // unchanged.
        probe.FailFromCall(failing_call, 13);
        EXPECT_EQ(Render(probe, source, reference.world(), output), 13);
        // The render stops polling at the first failure.
        EXPECT_EQ(probe.calls(), failing_call + 1);
        // The failure comes before any pixel is written, so the output must still equal a fresh
        // image.
        EXPECT_TRUE(SameImage(output, untouched));
    }
}

TYPED_TEST(ToneRender, AbortAtOutputRow64KeepsTheRowsAbove) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = Scene<Pixel>(5, 70, kCoolDim, 7);
    const TestImage<Pixel> reference = Scene<Pixel>(5, 70, kWarmBright, 8);
    TestImage<Pixel> complete(5, 70);
    AbortProbe complete_probe;
    ASSERT_EQ(Render(complete_probe, source, reference.world(), complete), PF_Err_NONE);

    // Three polls in each of the four passes, then rows 0, 32 and 64.
    TestImage<Pixel> output(5, 70);
    const TestImage<Pixel> untouched(5, 70);
    AbortProbe probe;
    // With 70 rows, each pass polls at rows 0, 32 and 64, giving 12 calls; the pixel loop's polls
    // at rows 0, 32 and 64 are calls 12, 13 and 14, so failing from call 14 stops the loop at row
    // 64.
    probe.FailFromCall(12 + 2, 21);
    EXPECT_EQ(Render(probe, source, reference.world(), output), 21);
    for (A_long y = 0; y < 70; ++y) {
        // Rows 0 to 63 were finished before the failing poll and must match a complete render; row
        // 64 onward must stay unwritten.
        const TestImage<Pixel>& want = y < 64 ? complete : untouched;
        for (A_long x = 0; x < 5; ++x) ASSERT_TRUE(SameBits(output.at(x, y), want.at(x, y))) << "row " << y;
    }
}

TYPED_TEST(ToneRender, AReferenceOfAnotherSizeIsMeasuredWhole) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = Scene<Pixel>(6, 20, kCoolDim, 9);
    // A few opaque colours, each of its own luma, so that every bin holds one
    // colour and the measurement does not depend on the order of the pixels.
    // The brighter ones lie only beyond the source's extent.
    const Pixel dark[] = {Stored<Pixel>(1, 0.2, 0.2, 0.2), Stored<Pixel>(1, 0.33, 0.3, 0.26),
                          Stored<Pixel>(1, 0.4, 0.4, 0.45)};
    const Pixel bright[] = {Stored<Pixel>(1, 0.7, 0.7, 0.7), Stored<Pixel>(1, 0.85, 0.8, 0.72),
                            Stored<Pixel>(1, 0.95, 0.95, 0.95)};
    TestImage<Pixel> wide(9, 50);
    // The dark colours fill only the 6 by 20 corner that matches the source; the bright colours
    // lie outside it.
    wide.Fill([&](A_long x, A_long y) { return x < 6 && y < 20 ? dark[(x + y) % 3] : bright[(x * 2 + y) % 3]; });
    TestImage<Pixel> transposed(50, 9);
    // Holds the same pixels in a different layout, so its histogram matches the wide one's and the
    // result must be identical.
    transposed.Fill([&](A_long x, A_long y) { return wide.at(y, x); });
    TestImage<Pixel> cropped(6, 20);
    // Holds only the dark corner; a different result shows that the pixels outside the source's
    // extent are measured.
    cropped.Fill([&](A_long x, A_long y) { return wide.at(x, y); });

    TestImage<Pixel> from_wide(6, 20), from_transposed(6, 20), from_cropped(6, 20);
    AbortProbe probe;
    ASSERT_EQ(Render(probe, source, wide.world(), from_wide), PF_Err_NONE);
    ASSERT_EQ(Render(probe, source, transposed.world(), from_transposed), PF_Err_NONE);
    ASSERT_EQ(Render(probe, source, cropped.world(), from_cropped), PF_Err_NONE);
    EXPECT_TRUE(SameImage(from_wide, from_transposed));
    EXPECT_FALSE(SameImage(from_wide, from_cropped)) << "the pixels beyond the source's extent count";
}

TYPED_TEST(ToneRender, MovesTonesAndNeutralCastTowardTheReference) {
    using Pixel = TypeParam;
    const TestImage<Pixel> source = Scene<Pixel>(64, 48, kCoolDim, 10);
    const TestImage<Pixel> reference = Scene<Pixel>(80, 40, kWarmBright, 11);
    TestImage<Pixel> output(64, 48);
    AbortProbe probe;
    ASSERT_EQ(Render(probe, source, reference.world(), output), PF_Err_NONE);

    const MeasuredLook before = Measure(source);
    const MeasuredLook target = Measure(reference);
    const MeasuredLook after = Measure(output);
    // The pair is what it is meant to be: darker, flatter and cool against brighter, wider and warm.
    ASSERT_GT(target.luma_percentile[1] - before.luma_percentile[1], 0.2);
    ASSERT_GT((target.luma_percentile[2] - target.luma_percentile[0]) -
                  (before.luma_percentile[2] - before.luma_percentile[0]), 0.2);
    ASSERT_LT(before.warmth, -0.1);
    ASSERT_GT(target.warmth, 0.1);

    // The median lands on the reference's; the outer percentiles, whose
    // slopes stay within the limits here, close in on the reference's too.
    EXPECT_NEAR(after.luma_percentile[1], target.luma_percentile[1], 0.01);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i == 0 ? "5th percentile" : "95th percentile");
        // Each outer percentile must end within a tenth of its original distance from the
        // reference's.
        EXPECT_LT(std::fabs(after.luma_percentile[i] - target.luma_percentile[i]),
                  0.1 * std::fabs(before.luma_percentile[i] - target.luma_percentile[i]));
    }
    EXPECT_LT(std::fabs(after.warmth - target.warmth), 0.1 * std::fabs(before.warmth - target.warmth));
}

}  // namespace
