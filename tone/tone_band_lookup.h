// LookupToneBand worked out per half once per frame, and done for kWidth
// lumas at once. Everything that depends only on the half (its anchor, its
// span, the steps between the two bands' values) is computed once, with the
// lookup's own expressions; what remains per luma is the lookup's own steps,
// in its order.
#pragma once

#include "pixel/lanes.h"
#include "tone/tone_profile.h"

struct ToneBandLookup {
    double median;                // anchor[1]: a luma at or below it is in the lower half
    double low_anchor[2];         // per half i: anchor[i]
    double span[2];               // anchor[i + 1] - anchor[i]
    double low_confidence[2];     // confidence[i]
    double confidence_step[2];    // confidence[i + 1] - confidence[i]
    double low_cast[2][3];        // cast[i]
    double cast_step[2][3];       // cast[i + 1] - cast[i]
};

ToneBandLookup PrepareToneBandLookup(const ToneProfile& profile);

// The profile's cast and confidence at `luma`, interpolated between the two
// bands whose anchors enclose it; the end bands' values beyond the end anchors.
// One luma at a time: what LookupToneBandLanes does for each lane.
void LookupToneBand(const ToneProfile& profile, double luma, double (&cast)[3], double& confidence);

// The half of each lane's luma: a lane is in the upper half where this is set.
template <typename L>
typename L::Mask InUpperHalf(const ToneBandLookup& lookup, typename L::Real luma) {
    // The median itself belongs to the lower half.
    return Not<L>(lookup.median >= luma);
}

// Per lane, the value of the lane's half.
template <typename L>
typename L::Real OfHalf(typename L::Mask upper, const double (&per_half)[2]) {
    return upper ? Splat<L>(per_half[1]) : Splat<L>(per_half[0]);
}

template <typename L>
typename L::Real OfHalf(typename L::Mask upper, const double (&per_half)[2][3], int channel) {
    return upper ? Splat<L>(per_half[1][channel]) : Splat<L>(per_half[0][channel]);
}

template <typename L>
void LookupToneBandLanes(const ToneBandLookup& lookup, typename L::Real luma, typename L::Real (&cast)[3],
                         typename L::Real& confidence) {
    using Real = typename L::Real;
    const typename L::Mask upper = InUpperHalf<L>(lookup, luma);
    const Real span = OfHalf<L>(upper, lookup.span);
    // Two anchors closer than the minimum span are looked up at their midpoint;
    // such a lane divides by 1 instead, and its quotient is not used.
    const typename L::Mask spanned = span > kMinToneAnchorSpan;
    Real position = (luma - OfHalf<L>(upper, lookup.low_anchor)) / (spanned ? span : Splat<L>(1.0));
    position = Clamp<L>(position, 0.0, 1.0);
    position = spanned ? position : Splat<L>(0.5);
    confidence = OfHalf<L>(upper, lookup.confidence_step) * position + OfHalf<L>(upper, lookup.low_confidence);
    // Unrolled, so that the three casts stay in registers.
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        cast[c] = OfHalf<L>(upper, lookup.cast_step, c) * position + OfHalf<L>(upper, lookup.low_cast, c);
    }
}
