#include "tone/tone_profile.h"

#include <cfloat>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "tone/tone_transfer.h"

namespace {

// For values worked in exact arithmetic: double results may differ from them
// by a few units in the last place of the operands, all of which lie below 1.
constexpr double kFewUlps = 8 * DBL_EPSILON;

struct BinFill {
    std::size_t index;
    ToneBin bin;
};

std::unique_ptr<ToneHistogram> HandFilled(double total_weight, std::initializer_list<BinFill> fills) {
    auto histogram = std::make_unique<ToneHistogram>();
    InitToneHistogram(*histogram);
    for (const BinFill& fill : fills) histogram->bins[fill.index] = fill.bin;
    histogram->total_weight = total_weight;
    return histogram;
}

// Three non-empty bins, 100 in all, spread over the histogram.
std::unique_ptr<ToneHistogram> WorkedHistogram() {
    return HandFilled(100, {{3, {10, 0.5, 0.8, {0.08, 0, -0.08}}},
                            {1000, {80, 24, 3.2, {-0.16, 0, 0.16}}},
                            {2047, {10, 9, 2, {-0.22, 0, 0.22}}}});
}

struct Band {
    double cast[3];
    double confidence;
};

void ExpectBand(const double (&cast)[3], double confidence, const Band& want, double tolerance) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(cast[c], want.cast[c], tolerance) << "channel " << c;
    EXPECT_NEAR(confidence, want.confidence, tolerance);
}

void ExpectProfileBands(const ToneProfile& profile, const Band (&want)[3], double tolerance) {
    for (int band = 0; band < 3; ++band) {
        SCOPED_TRACE(::testing::Message() << "band " << band);
        ExpectBand(profile.cast[band], profile.confidence[band], want[band], tolerance);
    }
}

ToneProfile Garbage() {
    ToneProfile profile;
    std::memset(&profile, 0x7F, sizeof profile);
    return profile;
}

TEST(ToneProfile, EmptyHistogramGivesAllZeros) {
    const auto histogram = HandFilled(0, {});
    ToneProfile profile = Garbage();
    EXPECT_EQ(&BuildToneProfile(profile, *histogram), &profile);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(profile.anchor[i], 0.0);
        EXPECT_EQ(profile.confidence[i], 0.0);
        for (double cast : profile.cast[i]) EXPECT_EQ(cast, 0.0);
    }
}

TEST(ToneProfile, WorkedThreeBinProfile) {
    const auto histogram = WorkedHistogram();
    ToneProfile profile = Garbage();
    BuildToneProfile(profile, *histogram);
    // Each anchor is one correctly rounded quotient: 0.5 / 10, 24 / 80, 9 / 10.
    EXPECT_EQ(profile.anchor[0], 0.05);
    EXPECT_EQ(profile.anchor[1], 0.3);
    EXPECT_EQ(profile.anchor[2], 0.9);
    ExpectProfileBands(profile,
                       {{{0.05, 0, -0.05}, 0.75},  // first bin and 1/8 of the second
                        {{-0.05, 0, 0.05}, 0.5},   // 6/8 of the second
                        {{-0.1, 0, 0.1}, 1.0}},    // 1/8 of the second and the third: 1.5, limited
                       kFewUlps);
    EXPECT_EQ(profile.confidence[2], 1.0);
}

TEST(ToneProfile, LookupInterpolatesBetweenTheBandsAroundTheLuma) {
    const auto histogram = WorkedHistogram();
    ToneProfile profile;
    BuildToneProfile(profile, *histogram);
    const Band shadows{{profile.cast[0][0], profile.cast[0][1], profile.cast[0][2]}, profile.confidence[0]};
    const Band mid_tones{{profile.cast[1][0], profile.cast[1][1], profile.cast[1][2]}, profile.confidence[1]};
    const Band highlights{{profile.cast[2][0], profile.cast[2][1], profile.cast[2][2]}, profile.confidence[2]};
    struct Case {
        double luma;
        Band want;
        double tolerance;
    } cases[] = {
        {0.2, {{-0.01, 0, 0.01}, 0.6}, kFewUlps},  // lower half, 0.6 of the way
        {0.3, mid_tones, kFewUlps},                 // the median belongs to the lower half, at its top
        {0.0, shadows, 0.0},                        // below anchor 0: the shadows as they are
        {1.2, highlights, kFewUlps},                // above anchor 2: the highlights
        {0.6, {{-0.075, 0, 0.075}, 0.75}, kFewUlps},  // upper half, halfway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.luma);
        double cast[3] = {9, 9, 9};
        double confidence = 9;
        LookupToneBand(profile, c.luma, cast, confidence);
        ExpectBand(cast, confidence, c.want, c.tolerance);
    }
}

TEST(ToneProfile, AllWeightInOneBin) {
    const auto histogram = HandFilled(5, {{700, {5, 2.5, 0.2, {0.02, 0, -0.01}}}});
    ToneProfile profile;
    BuildToneProfile(profile, *histogram);
    for (double anchor : profile.anchor) EXPECT_EQ(anchor, 0.5);
    // The bands take 0.2, 0.6 and 0.2 of the bin: the same means in each.
    const Band each{{0.1, 0, -0.05}, 0.5};
    ExpectProfileBands(profile, {each, each, each}, kFewUlps);
    // Every span is 0: the lookup takes the mean of two (equal) bands.
    for (double luma : {-1.0, 0.5, 3.0}) {
        SCOPED_TRACE(luma);
        double cast[3];
        double confidence;
        LookupToneBand(profile, luma, cast, confidence);
        ExpectBand(cast, confidence, each, kFewUlps);
    }
}

TEST(ToneProfile, PercentilesAreInclusive) {
    // The first bin holds exactly 5 % of the weight, the first two exactly half.
    const auto histogram = HandFilled(100, {{10, {5, 0.5, 0, {0, 0, 0}}},
                                            {12, {45, 18, 0, {0, 0, 0}}},
                                            {14, {50, 40, 0, {0, 0, 0}}}});
    ToneProfile profile;
    BuildToneProfile(profile, *histogram);
    EXPECT_EQ(profile.anchor[0], 0.1);
    EXPECT_EQ(profile.anchor[1], 0.4);
    EXPECT_EQ(profile.anchor[2], 0.8);
}

TEST(ToneProfile, BandConfidenceGrowsWithTheNeutralShareUpTo8Percent) {
    struct Case {
        double chroma_weight;  // of a bin of weight 10
        double cast_sum;       // red; blue is its negative
        double confidence;
        double cast_red;
    } cases[] = {
        {0.0, 0.0, 0.0, 0.0},  // no near-neutral pixel, though the band has weight
        {0.4, 0.1, 0.5, 0.25},
        {0.8, 0.1, 1.0, 0.125},
        {10.0, 0.1, 1.0, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chroma_weight);
        const auto histogram = HandFilled(10, {{5, {10, 4, c.chroma_weight, {c.cast_sum, 0, -c.cast_sum}}}});
        double cast[3] = {0, 0, 0};
        double confidence = 9;
        AccumulateToneBand(*histogram, 0.0, 1.0, cast, confidence);
        EXPECT_EQ(confidence, c.confidence);
        EXPECT_NEAR(cast[0], c.cast_red, kFewUlps);
        EXPECT_NEAR(cast[2], -c.cast_red, kFewUlps);
    }
}

TEST(ToneProfile, CloseAnchorsAreLookedUpAtTheirMidpoint) {
    ToneProfile profile{};
    profile.anchor[0] = 0.5;
    profile.anchor[1] = 0.5;
    profile.anchor[2] = 0.5 + 0.5e-8;  // not above the smallest span
    profile.confidence[1] = 1.0;
    profile.confidence[2] = 0.5;
    profile.cast[1][0] = 0.5;
    profile.cast[2][0] = 0.25;
    struct Case {
        double luma;
        Band want;
    } cases[] = {
        {0.25, {{0.25, 0, 0}, 0.5}},   // lower half
        {0.5, {{0.25, 0, 0}, 0.5}},    // the median itself: lower half
        {0.9, {{0.375, 0, 0}, 0.75}},  // upper half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.luma);
        double cast[3];
        double confidence;
        LookupToneBand(profile, c.luma, cast, confidence);
        ExpectBand(cast, confidence, c.want, 0.0);
    }
}

}  // namespace
