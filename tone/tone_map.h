// TransferTone worked out per half once per frame, and done for kWidth
// colours at once. The slope of each half and both profiles' band lookups
// are prepared with TransferTone's and LookupToneBand's own expressions;
// what remains per colour are their steps, in their order.
#pragma once

#include "pixel/lanes.h"
#include "tone/tone_band_lookup.h"
#include "tone/tone_transfer.h"

// A steeper map would tear the tones apart, a flatter one would crush them;
// within these limits the outer anchors may stay apart.
constexpr double kMinToneSlope = 0.25;
constexpr double kMaxToneSlope = 4.0;

// Added to both lumas of the chroma scale so that near black the ratio of
// two tiny lumas cannot blow the chroma up.
constexpr double kChromaScaleLumaOffset = 0.05;
constexpr double kMinChromaScale = 0.5;
constexpr double kMaxChromaScale = 2.0;

struct ToneMap {
    ToneBandLookup source;
    ToneBandLookup reference;
    double slope[2];  // of the tone map in the source's lower and upper half
};

ToneMap PrepareToneMap(const ToneProfilePair& profiles);

namespace tone_map_detail {

template <typename L>
typename L::Real TransferChannel(typename L::Real channel, typename L::Real luma, typename L::Real new_luma,
                                 typename L::Real chroma_scale, typename L::Real exchange,
                                 typename L::Real source_cast, typename L::Real reference_cast) {
    return (new_luma * reference_cast - (chroma_scale * luma) * source_cast) * exchange +
           ((channel - luma) * chroma_scale + new_luma);
}

}  // namespace tone_map_detail

template <typename L>
ColorLanes<L> TransferToneLanes(const ToneMap& map, const ColorLanes<L>& color) {
    using namespace tone_map_detail;
    using Real = typename L::Real;

    // Rec. 709 luma of straight, linear values, the first two products added first.
    const Real luma = (0.2126 * color.red + 0.7152 * color.green) + 0.0722 * color.blue;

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
