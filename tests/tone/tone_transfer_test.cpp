#include "tone/tone_transfer.h"

#include <cfloat>

#include <gtest/gtest.h>

namespace {

// For values worked in exact arithmetic: double results may differ from them
// by a few units in the last place of the operands, all of which lie below 1.
constexpr double kFewUlps = 8 * DBL_EPSILON;

// A profile whose three bands all have the same cast and confidence.
ToneProfile Profile(double a0, double a1, double a2, StraightColor cast, double confidence) {
    ToneProfile profile{};
    profile.anchor[0] = a0;
    profile.anchor[1] = a1;
    profile.anchor[2] = a2;
    for (int band = 0; band < 3; ++band) {
        profile.cast[band][0] = cast.red;
        profile.cast[band][1] = cast.green;
        profile.cast[band][2] = cast.blue;
        profile.confidence[band] = confidence;
    }
    return profile;
}

// The profile of the worked three-bin histogram.
ToneProfile WorkedSource() {
    return {{0.05, 0.3, 0.9}, {{0.05, 0, -0.05}, {-0.05, 0, 0.05}, {-0.1, 0, 0.1}}, {0.75, 0.5, 1.0}};
}

// Anchors 0.1, 0.4 and 0.8, no cast anywhere, full confidence.
ToneProfile NeutralReference() {
    return Profile(0.1, 0.4, 0.8, {0, 0, 0}, 1.0);
}

StraightColor Transfer(const ToneProfile& source, const ToneProfile& reference, StraightColor color) {
    StraightColor transferred{-9, -9, -9};
    TransferTone({source, reference}, color, transferred);
    return transferred;
}

void ExpectColor(const StraightColor& got, const StraightColor& want, double tolerance) {
    EXPECT_NEAR(got.red, want.red, tolerance);
    EXPECT_NEAR(got.green, want.green, tolerance);
    EXPECT_NEAR(got.blue, want.blue, tolerance);
}

TEST(TransferTone, WorkedExamples) {
    struct Case {
        const char* what;
        StraightColor color;
        StraightColor want;
    } cases[] = {
        // Slope 1.2, luma 0.28, chroma scale 1.32, source cast (-0.01, 0, 0.01) taken out at weight 0.6.
        {"grey 0.2", {0.2, 0.2, 0.2},
         {0.28 + 1.32 * 0.2 * 0.01 * 0.6, 0.28, 0.28 - 1.32 * 0.2 * 0.01 * 0.6}},
        // Luma 0.04; no source cast at luma 0 and none in the reference.
        {"black", {0, 0, 0}, {0.04, 0.04, 0.04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectColor(Transfer(WorkedSource(), NeutralReference(), c.color), c.want, kFewUlps);
    }
}

TEST(TransferTone, ToneMapSlopeAndCastExchange) {
    // Dyadic values throughout, so every result is exact.
    const StraightColor none{0, 0, 0};
    const StraightColor cool{0.25, 0, -0.25};
    const StraightColor warm{-0.125, 0, 0.125};
    struct Case {
        const char* what;
        ToneProfile source, reference;
        double grey;
        StraightColor want;
    } cases[] = {
        {"reference span 40 times the source's: slope 4", Profile(0.25, 0.5, 1, none, 0),
         Profile(-9.5, 0.5, 1, none, 0), 0.25, {-0.5, -0.5, -0.5}},
        {"reference span a fortieth: slope 0.25", Profile(0, 0.5, 1.5, none, 0), Profile(0, 0.5, 0.525, none, 0),
         1.0, {0.625, 0.625, 0.625}},
        {"flat source half: slope 1, a shift", Profile(0.5, 0.5, 0.5, none, 0), Profile(0.25, 0.75, 1, none, 0),
         1.0, {1.25, 1.25, 1.25}},
        {"source median to reference median", Profile(0.25, 0.5, 1, none, 0), Profile(0.125, 0.375, 2, none, 0),
         0.5, {0.375, 0.375, 0.375}},
        // At luma 0.5: (0.5 * reference cast - 0.5 * source cast) * 0.25 + 0.5.
        {"casts exchanged at the reference's smaller confidence", Profile(0.25, 0.5, 1, cool, 0.5),
         Profile(0.25, 0.5, 1, warm, 0.25), 0.5, {0.453125, 0.5, 0.546875}},
        {"casts exchanged at the source's smaller confidence", Profile(0.25, 0.5, 1, cool, 0.25),
         Profile(0.25, 0.5, 1, warm, 0.5), 0.5, {0.453125, 0.5, 0.546875}},
        {"no exchange when one confidence is 0", Profile(0.25, 0.5, 1, cool, 0), Profile(0.25, 0.5, 1, warm, 1),
         0.5, {0.5, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectColor(Transfer(c.source, c.reference, {c.grey, c.grey, c.grey}), c.want, 0.0);
    }
}

TEST(TransferTone, TheReferenceCastIsTakenAtTheNewLuma) {
    // Slope 0.5 takes grey 0.5 to 0.25, halfway between the reference's
    // neutral shadows and its warm mid tones.
    const ToneProfile source = Profile(0, 1, 2, {0, 0, 0}, 1.0);
    ToneProfile reference = Profile(0, 0.5, 1, {0, 0, 0}, 1.0);
    reference.cast[1][0] = 0.5;
    reference.cast[1][2] = -0.5;
    // 0.25 + 0.25 * (0.25, 0, -0.25)
    ExpectColor(Transfer(source, reference, {0.5, 0.5, 0.5}), {0.3125, 0.25, 0.1875}, 0.0);
}

TEST(TransferTone, ChromaFollowsTheLumaRatioWithinLimits) {
    const StraightColor none{0, 0, 0};
    struct Case {
        const char* what;
        ToneProfile source, reference;  // slope 1 in the pixel's half
        StraightColor color;
        double chroma_scale;
    } cases[] = {
        // Luma about 0.1 moved up by 0.4: 0.55 / 0.15 is limited to 2.
        {"dark to mid", Profile(0, 0.1, 1, none, 0), Profile(0.4, 0.5, 1.4, none, 0), {0.12, 0.1, 0.08}, 2.0},
        // Luma about 0.9 moved down by 0.7: 0.25 / 0.95 is limited to 0.5.
        {"bright to dark", Profile(0, 0.5, 1, none, 0), Profile(-0.5, -0.2, 0.3, none, 0), {0.92, 0.9, 0.88}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StraightColor got = Transfer(c.source, c.reference, c.color);
        // Each channel's distance from luma is scaled alike, so channel differences show the scale.
        EXPECT_NEAR(got.red - got.blue, c.chroma_scale * (c.color.red - c.color.blue), 1e-12);
        EXPECT_NEAR(got.red - got.green, c.chroma_scale * (c.color.red - c.color.green), 1e-12);
    }
}

TEST(TransferTone, IdenticalProfilesGiveTheColourBack) {
    const ToneProfile profile = WorkedSource();
    const StraightColor colors[] = {
        {0.2, 0.2, 0.2}, {0, 0, 0}, {0.9, 0.3, 0.1}, {0.05, 0.6, 1.2}, {-0.1, 0.2, 0.3}, {1, 1, 1}, {3, 2.5, 2},
    };
    for (const StraightColor& color : colors) {
        SCOPED_TRACE(::testing::Message() << color.red << ", " << color.green << ", " << color.blue);
        ExpectColor(Transfer(profile, profile, color), color, kFewUlps);
    }
}

}  // namespace
