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

// Where a luma falls between the two bands of its half: the half, and the
// position from the lower band (0) to the upper one (1). This holds the
// lookup's division; the values read at the place follow from it.
template <typename L>
struct ToneBandPlace {
    typename L::Mask upper;
    typename L::Real position;
};

template <typename L>
ToneBandPlace<L> PlaceInToneBand(const ToneBandLookup& lookup, typename L::Real luma) {
    using Real = typename L::Real;
    const typename L::Mask upper = InUpperHalf<L>(lookup, luma);
    const Real span = OfHalf<L>(upper, lookup.span);
    // Two anchors closer than the minimum span are looked up at their midpoint;
    // such a lane divides by 1 instead, and its quotient is not used.
    const typename L::Mask spanned = span > kMinToneAnchorSpan;
    Real position = (luma - OfHalf<L>(upper, lookup.low_anchor)) / (spanned ? span : Splat<L>(1.0));
    position = Clamp<L>(position, 0.0, 1.0);
    position = spanned ? position : Splat<L>(0.5);
    return {upper, position};
}

template <typename L>
typename L::Real ToneBandConfidence(const ToneBandLookup& lookup, const ToneBandPlace<L>& place) {
    return OfHalf<L>(place.upper, lookup.confidence_step) * place.position +
           OfHalf<L>(place.upper, lookup.low_confidence);
}

template <typename L>
typename L::Real ToneBandCast(const ToneBandLookup& lookup, const ToneBandPlace<L>& place, int channel) {
    return OfHalf<L>(place.upper, lookup.cast_step, channel) * place.position +
           OfHalf<L>(place.upper, lookup.low_cast, channel);
}

template <typename L>
void LookupToneBandLanes(const ToneBandLookup& lookup, typename L::Real luma, typename L::Real (&cast)[3],
                         typename L::Real& confidence) {
    const ToneBandPlace<L> place = PlaceInToneBand<L>(lookup, luma);
    confidence = ToneBandConfidence<L>(lookup, place);
    // Unrolled, so that the three casts stay in registers.
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) cast[c] = ToneBandCast<L>(lookup, place, c);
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

// The bands' casts and confidences of kGroups groups of lumas, each step for
// every group before the next, as TransferToneGroups takes them.
template <typename L, int kGroups>
void LookupToneBandGroups(const ToneBandLookup& lookup, const typename L::Real (&luma)[kGroups],
                          typename L::Real (&cast)[kGroups][3], typename L::Real (&confidence)[kGroups]) {
    ToneBandPlace<L> place[kGroups];
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) place[g] = PlaceInToneBand<L>(lookup, luma[g]);
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        confidence[g] = ToneBandConfidence<L>(lookup, place[g]);
        // Not unrolled by hand: GCC's own schedule of this loop measured faster.
        for (int c = 0; c < 3; ++c) cast[g][c] = ToneBandCast<L>(lookup, place[g], c);
    }
}

// The transferred colours of kGroups groups of lanes, handed to
// emit(g, transferred) group by group, so that no array of them is kept;
// `colors` is an array of records with red, green and blue lanes, read in
// place. Unlimited: they may leave 0..1; the pixel loop blends them with the
// originals. One group's steps wait on one another (luma, new luma, two band
// lookups with a division each, the chroma scale's division, the channels),
// the groups' do not: each step is taken for every group before the next, so
// that the processor works on the groups side by side.
template <typename L, int kGroups, typename Colors, typename Emit>
void TransferToneGroups(const ToneMap& map, const Colors (&colors)[kGroups], const Emit& emit) {
    using namespace tone_transfer_detail;
    using Real = typename L::Real;

    Real luma[kGroups], new_luma[kGroups];
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        luma[g] = ToneLuma<L>(ColorLanes<L>{colors[g].red, colors[g].green, colors[g].blue});
        // Two linear pieces meeting at the medians; the source's half picks the slope.
        const typename L::Mask upper = InUpperHalf<L>(map.source, luma[g]);
        new_luma[g] = (luma[g] - map.source.median) * OfHalf<L>(upper, map.slope) + map.reference.median;
    }
    Real source_cast[kGroups][3], source_confidence[kGroups];
    LookupToneBandGroups<L, kGroups>(map.source, luma, source_cast, source_confidence);
    Real reference_cast[kGroups][3], reference_confidence[kGroups];
    LookupToneBandGroups<L, kGroups>(map.reference, new_luma, reference_cast, reference_confidence);

#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
        // The casts move only as far as the less certain of the two allows;
        // this is std::min(reference_confidence, source_confidence).
        const Real exchange =
            source_confidence[g] < reference_confidence[g] ? source_confidence[g] : reference_confidence[g];
        const Real chroma_scale =
            Clamp<L>((Abs<L>(new_luma[g]) + kChromaScaleLumaOffset) / (Abs<L>(luma[g]) + kChromaScaleLumaOffset),
                     kMinChromaScale, kMaxChromaScale);
        const auto channel = [&](Real value, int c) {
            return TransferChannel<L>(value, luma[g], new_luma[g], chroma_scale, exchange, source_cast[g][c],
                                      reference_cast[g][c]);
        };
        emit(g, ColorLanes<L>{channel(colors[g].red, 0), channel(colors[g].green, 1), channel(colors[g].blue, 2)});
    }
}

template <typename L>
ColorLanes<L> TransferToneLanes(const ToneMap& map, const ColorLanes<L>& color) {
    const ColorLanes<L> colors[1] = {color};
    ColorLanes<L> transferred;
    TransferToneGroups<L, 1>(map, colors, [&transferred](int, const ColorLanes<L>& mapped) { transferred = mapped; });
    return transferred;
}

// One colour: writes the transferred colour into `transferred`, a record of
// its own.
void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred);

// Groups of lanes mapped side by side in the pixel loop: one group's
// transfer is a long chain of dependent steps, several groups' chains overlap.
constexpr int kToneMapGroups = 4;

// The pixel loop over a span while the transfer is active. The map is copied
// first: the output's bytes could alias it, and would make every use of it a
// fresh load.
template <typename L, typename Pixel>
[[gnu::flatten]] void ToneMapRow(const ToneMap& map, const Pixel* source, Pixel* output, std::int64_t count,
                                 double amount) {
    const ToneMap local_map = map;
    MapSpanInGroups<L, kToneMapGroups>(
        source, output, count,
        [&local_map](const UnpremultipliedLanes<L> (&colors)[kToneMapGroups], const auto& emit) {
            TransferToneGroups<L, kToneMapGroups>(local_map, colors, emit);
        },
        amount);
}
