// The colour mapping of tone matching: moves a source colour onto the
// reference's tones and exchanges the source's colour cast at its tone for
// the reference's at the new tone, the casts looked up between the bands of
// each profile. Everything that depends only on the profiles (ToneMap: the
// slope of each half, and per profile and half its anchor, span and the steps
// between the two bands' values) is worked out once per frame, with the
// mapping's own expressions; what remains per colour are its steps, in their
// order, for kWidth colours at once. The pixel loop's row kernel, built once
// per instruction set, applies it to a span.
#pragma once

#include <cstdint>

#include "pixel/lanes.h"
#include "pixel/map_span_lanes.h"
#include "pixel/straight_color.h"
#include "tone/tone_luma.h"
#include "tone/tone_profile.h"

// A steeper map would tear the tones apart, a flatter one would crush them;
// within these limits the outer anchors may stay apart.
constexpr double kMinToneSlope = 0.25;
constexpr double kMaxToneSlope = 4.0;

// Added to both lumas of the chroma scale so that near black the ratio of
// two tiny lumas cannot blow the chroma up.
constexpr double kChromaScaleLumaOffset = 0.05;
constexpr double kMinChromaScale = 0.5;
constexpr double kMaxChromaScale = 2.0;

// One profile's bands as the lookup reads them, per half of its luma range.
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

struct ToneProfilePair {
    ToneProfile source;
    ToneProfile reference;
};

struct ToneMap {
    ToneBandLookup source;
    ToneBandLookup reference;
    double slope[2];  // of the tone map in the source's lower and upper half
};

ToneMap PrepareToneMap(const ToneProfilePair& profiles);

namespace tone_transfer_detail {

template <typename L>
typename L::Real TransferChannel(typename L::Real channel, typename L::Real luma, typename L::Real new_luma,
                                 typename L::Real chroma_scale, typename L::Real exchange,
                                 typename L::Real source_cast, typename L::Real reference_cast) {
    return (new_luma * reference_cast - (chroma_scale * luma) * source_cast) * exchange +
           ((channel - luma) * chroma_scale + new_luma);
}

}  // namespace tone_transfer_detail

// The transferred colours. Unlimited: they may leave 0..1; the pixel loop
// blends them with the originals.
template <typename L>
ColorLanes<L> TransferToneLanes(const ToneMap& map, const ColorLanes<L>& color) {
    using namespace tone_transfer_detail;
    using Real = typename L::Real;

    const Real luma = ToneLuma<L>(color);

    // Two linear pieces meeting at the medians; the source's half picks the slope.
    const typename L::Mask upper = InUpperHalf<L>(map.source, luma);
    const Real new_luma = (luma - map.source.median) * OfHalf<L>(upper, map.slope) + map.reference.median;

    Real source_cast[3];
    Real source_confidence;
    LookupToneBandLanes<L>(map.source, luma, source_cast, source_confidence);
    Real reference_cast[3];
    Real reference_confidence;
    LookupToneBandLanes<L>(map.reference, new_luma, reference_cast, reference_confidence);
    // The casts move only as far as the less certain of the two allows; this
    // is std::min(reference_confidence, source_confidence).
    const Real exchange = source_confidence < reference_confidence ? source_confidence : reference_confidence;

    const Real chroma_scale =
        Clamp<L>((Abs<L>(new_luma) + kChromaScaleLumaOffset) / (Abs<L>(luma) + kChromaScaleLumaOffset),
                 kMinChromaScale, kMaxChromaScale);

    return {TransferChannel<L>(color.red, luma, new_luma, chroma_scale, exchange, source_cast[0], reference_cast[0]),
            TransferChannel<L>(color.green, luma, new_luma, chroma_scale, exchange, source_cast[1],
                               reference_cast[1]),
            TransferChannel<L>(color.blue, luma, new_luma, chroma_scale, exchange, source_cast[2],
                               reference_cast[2])};
}

// One colour: writes the transferred colour into `transferred`, a record of
// its own.
void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred);

// The pixel loop over a span while the transfer is active. The map is copied
// first: the output's bytes could alias it, and would make every use of it a
// fresh load.
template <typename L, typename Pixel>
[[gnu::flatten]] void ToneMapRow(const ToneMap& map, const Pixel* source, Pixel* output, std::int64_t count,
                                 double amount) {
    const ToneMap local_map = map;
    MapSpan<L>(source, output, count,
               [&local_map](const ColorLanes<L>& color) { return TransferToneLanes<L>(local_map, color); }, amount);
}
