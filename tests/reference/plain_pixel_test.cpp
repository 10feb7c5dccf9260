/*
 * Checks the one-pixel conversion and storing of each depth against worked tables. Each row pairs
 * a pixel with the usability, weight and straight colour it must give, and ExpectConversion
 * compares them exactly. The store cases pin the 8- and 16-bit rounding, clamping and NaN
 * handling, and check that floats are only narrowed.
 */
#include "tests/reference/plain_pixel.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "pixel/pixel_traits.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The weight is part of every expectation, since Unpremultiply writes it even for a pixel it
// refuses.
struct Expected {
    bool usable;
    double weight;  // NaN compares by "is NaN"
    StraightColor color;  // checked only when usable
};

// EXPECT_EQ is exact because the reference must agree bit for bit; the colour of a refused pixel
// is skipped, as it may be unwritten or non-finite.
void ExpectConversion(bool usable, double weight, const StraightColor& color, const Expected& want) {
    EXPECT_EQ(usable, want.usable);
    // NaN never equals itself, so any NaN weight meets a NaN expectation.
    if (std::isnan(want.weight)) {
        EXPECT_TRUE(std::isnan(weight));
    } else {
        EXPECT_EQ(weight, want.weight);
    }
    if (want.usable) {
        EXPECT_EQ(color.red, want.color.red);
        EXPECT_EQ(color.green, want.color.green);
        EXPECT_EQ(color.blue, want.color.blue);
    }
}

// Alpha is the first field. Expected colours repeat the code's own arithmetic, alpha / 255 then
// times 255, not 1 / alpha, so they round the same way: alpha 51 gives weight 0.2 and a divisor
// near 51, so red 255 comes out near 5.
TEST(UnpremultiplyPixel8, AlphaDecidesUsabilityAndScale) {
    struct Case {
        PF_Pixel8 pixel;
        Expected want;
    } cases[] = {
        {{0, 200, 0, 0}, {false, 0.0, {}}},
        {{1, 1, 0, 1}, {true, 1 / 255.0, {1 / (1 / 255.0 * 255.0), 0.0, 1 / (1 / 255.0 * 255.0)}}},
        {{255, 255, 128, 0}, {true, 1.0, {1.0, 128 / 255.0, 0.0}}},
        // Colour above alpha is not clamped: straight colour above 1.
        {{51, 255, 51, 0}, {true, 51 / 255.0, {255 / (51 / 255.0 * 255.0), 51 / (51 / 255.0 * 255.0), 0.0}}},
    };
    for (const Case& c : cases) {
        // Promoted to int so the trace prints the alpha as a number, not a character.
        SCOPED_TRACE(int{c.pixel.alpha});
        StraightColor color{};
        // No expectation is -1, so a weight left unwritten fails.
        double weight = -1;
        const bool usable = UnpremultiplyPixel8(c.pixel, color, weight);
        ExpectConversion(usable, weight, color, c.want);
    }
}

// Sixteen-bit alpha is read on a scale of 32768: alpha 40000 clamps to weight 1 and divisor 32768,
// so channels above 32768 give straight colour above 1, and alpha 1 gives weight 2^-15 and divisor
// 1.
TEST(UnpremultiplyPixel16, AlphaAboveFullScaleCountsAsFull) {
    struct Case {
        PF_Pixel16 pixel;
        Expected want;
    } cases[] = {
        {{0, 100, 0, 0}, {false, 0.0, {}}},
        {{32768, 16384, 32768, 0}, {true, 1.0, {0.5, 1.0, 0.0}}},
        {{40000, 16384, 40000, 65535}, {true, 1.0, {0.5, 40000 / 32768.0, 65535 / 32768.0}}},
        {{1, 1, 2, 0}, {true, 0x1p-15, {1.0, 2.0, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel.alpha);
        StraightColor color{};
        double weight = -1;
        const bool usable = UnpremultiplyPixel16(c.pixel, color, weight);
        ExpectConversion(usable, weight, color, c.want);
    }
}

TEST(UnpremultiplyPixelFloat, AlphaIsClampedAndColourMustBeFinite) {
    const float just_below = 1e-8f;  // the float nearest 1e-8
    const float just_above = std::nextafter(just_below, 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        PF_PixelFloat pixel;
        Expected want;
    } cases[] = {
        {"alpha 2 keeps colour, weight 1", {2.0f, 3.0f, 0.5f, -1.0f}, {true, 1.0, {3.0, 0.5, -1.0}}},
        {"alpha +inf counts as 1", {inf, 0.25f, 0.5f, 0.75f}, {true, 1.0, {0.25, 0.5, 0.75}}},
        {"alpha NaN is refused, weight NaN", {nan, 0.5f, 0.5f, 0.5f}, {false, kNaN, {}}},
        {"negative alpha is refused, weight 0", {-0.5f, 0.5f, 0.5f, 0.5f}, {false, 0.0, {}}},
        {"alpha 0 is refused", {0.0f, 0.5f, 0.5f, 0.5f}, {false, 0.0, {}}},
        {"the float nearest 1e-8 lies below it: refused", {just_below, 0, 0, 0}, {false, just_below, {}}},
        {"the next float above it: usable", {just_above, 0, 0, 0}, {true, just_above, {0, 0, 0}}},
        {"half alpha doubles the colour", {0.5f, 0.25f, 0.5f, 0.125f}, {true, 0.5, {0.5, 1.0, 0.25}}},
        {"an infinite channel is refused", {1.0f, 0.5f, inf, 0.5f}, {false, 1.0, {}}},
        {"a NaN channel is refused", {1.0f, 0.5f, 0.5f, nan}, {false, 1.0, {}}},
    };
    // Guards the premise of the two boundary cases: after exact widening to double, one float lies
    // below 1e-8 and the next above.
    ASSERT_LT(double{just_below}, 1e-8);
    ASSERT_GT(double{just_above}, 1e-8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StraightColor color{};
        double weight = -1;
        const bool usable = UnpremultiplyPixelFloat(c.pixel, color, weight);
        ExpectConversion(usable, weight, color, c.want);
    }
}

// Rounding is half up: 1 - 2^-16 times 32768 is 32767.5, which reaches 32768, while 1 - 2^-15
// stays at 32767; times 255 plus 0.5 both truncate to 255.
TEST(PixelStore, QuantisesClampedValuesAndStoresFloatsUnchanged) {
    struct Case {
        double value;
        A_u_char eight;
        A_u_short sixteen;
    } cases[] = {
        {1.0, 255, 32768},
        {1.0 - 0x1p-16, 255, 32768},
        {1.0 - 0x1p-15, 255, 32767},
        {0.5, 128, 16384},
        {2.5, 255, 32768},
        {-0.2, 0, 0},
        {-kInf, 0, 0},
        {kInf, 255, 32768},
        {kNaN, 0, 0},
        {0.25, 64, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PlainPixel<PF_Pixel8>::Store(c.value), c.eight);
        EXPECT_EQ(PlainPixel<PF_Pixel16>::Store(c.value), c.sixteen);
    }
    // Compared with the same static_cast, so float storing must add no clamp or rounding.
    for (double value : {1.7, -0.2, 1e300, -kInf}) {
        EXPECT_EQ(PlainPixel<PF_PixelFloat>::Store(value), static_cast<float>(value));
    }
    // NaN is checked apart, since it never compares equal.
    EXPECT_TRUE(std::isnan(PlainPixel<PF_PixelFloat>::Store(kNaN)));
}

}  // namespace
