// The colour mapping of tone matching: moves a source colour onto the
// reference's tones and exchanges the source's colour cast at its tone for
// the reference's at the new tone. Worked out once per frame from the two
// profiles (ToneMap: the slope of each half and both profiles' band
// lookups, with the mapping's own expressions), then done for kWidth colours
// at once; the pixel loop's row kernel, built once per instruction set,
// applies it to a span.
#pragma once

#include <cstdint>

#include "pixel/lanes.h"
#include "pixel/map_span_lanes.h"
#include "pixel/straight_color.h"
#include "tone/tone_band_lookup.h"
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
