/*
 * Builds the per-profile data of tone matching and offers single-value entry points over the lane
 * templates. PrepareToneBandLookup splits a profile's three anchors into two halves, and
 * PrepareToneMap pairs two such lookups with a slope per half. LookupToneBand and TransferTone run
 * the templates with a one-lane type and prepare anew on every call.
 */
#include "tone/tone_transfer.h"

namespace {

// One colour or luma at a time, for the single-value entry points.
struct OneColor : LaneTypes<1> {};

}  // namespace

ToneBandLookup PrepareToneBandLookup(const ToneProfile& profile) {
    ToneBandLookup lookup;
    lookup.median = profile.anchor[1];
    // Half 0 runs from anchor[0] to anchor[1], half 1 from anchor[1] to anchor[2]; storing the
    // lower value and the step lets a lookup compute low + step * position.
    for (int half = 0; half < 2; ++half) {
        const int lower = half;
        const int upper = half + 1;
        lookup.low_anchor[half] = profile.anchor[lower];
        lookup.span[half] = profile.anchor[upper] - profile.anchor[lower];
        lookup.low_confidence[half] = profile.confidence[lower];
        lookup.confidence_step[half] = profile.confidence[upper] - profile.confidence[lower];
        for (int c = 0; c < 3; ++c) {
            lookup.low_cast[half][c] = profile.cast[lower][c];
            lookup.cast_step[half][c] = profile.cast[upper][c] - profile.cast[lower][c];
        }
    }
    return lookup;
}

void LookupToneBand(const ToneProfile& profile, double luma, double (&cast)[3], double& confidence) {
    LookupToneBandLanes<OneColor>(PrepareToneBandLookup(profile), luma, cast, confidence);
}

ToneMap PrepareToneMap(const ToneProfilePair& profiles) {
    ToneMap map;
    map.source = PrepareToneBandLookup(profiles.source);
    map.reference = PrepareToneBandLookup(profiles.reference);
    for (int half = 0; half < 2; ++half) {
        // The spans of the half, anchor[half + 1] - anchor[half] of each profile.
        const double source_span = map.source.span[half];
        const double reference_span = map.reference.span[half];
        // A source half no wider than kMinToneAnchorSpan keeps slope 1 instead of being divided
        // by. Otherwise source span 0.2 and reference span 0.5 give 2.5, while spans 0.1 and 0.6
        // give 6, which is clamped to 4.
        double slope = 1.0;
        if (source_span > kMinToneAnchorSpan) {
            slope = Clamp<OneColor>(reference_span / source_span, kMinToneSlope, kMaxToneSlope);
        }
        map.slope[half] = slope;
    }
    return map;
}

void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred) {
    const ColorLanes<OneColor> mapped =
        TransferToneLanes<OneColor>(PrepareToneMap(profiles), {color.red, color.green, color.blue});
    transferred = {mapped.red, mapped.green, mapped.blue};
}
