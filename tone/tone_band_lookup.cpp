/*
 * Turns a three-anchor tone profile into per-half base values and steps, then runs the lane lookup
 * one luma at a time on them.
 */
#include "tone/tone_band_lookup.h"

namespace {

// One luma at a time, for the single-luma entry point.
struct OneLuma : LaneTypes<1> {};

}  // namespace

ToneBandLookup PrepareToneBandLookup(const ToneProfile& profile) {
    ToneBandLookup lookup;
    lookup.median = profile.anchor[1];
    // Half 0 covers anchors 0 to 1, half 1 anchors 1 to 2; each keeps its lower band's values plus
    // the difference to the upper band, so a lookup needs one multiply-add per value.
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
    // The table is rebuilt on every call here.
    LookupToneBandLanes<OneLuma>(PrepareToneBandLookup(profile), luma, cast, confidence);
}
