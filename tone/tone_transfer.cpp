#include "tone/tone_transfer.h"

namespace {

// One colour at a time, for the single-colour entry point.
struct OneColor : LaneTypes<1> {};

}  // namespace

ToneMap PrepareToneMap(const ToneProfilePair& profiles) {
    ToneMap map;
    map.source = PrepareToneBandLookup(profiles.source);
    map.reference = PrepareToneBandLookup(profiles.reference);
    for (int half = 0; half < 2; ++half) {
        // The spans of the half, anchor[half + 1] - anchor[half] of each profile.
        const double source_span = map.source.span[half];
        const double reference_span = map.reference.span[half];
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
