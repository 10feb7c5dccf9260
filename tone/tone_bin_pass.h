// The bin pass of tone matching: every usable pixel of an image added to
// the bin of its luma within the range the range pass recorded, with the
// chroma weight and colour cast it adds when it is near neutral. The row
// kernel, built once per instruction set, and the frame's walk over the
// rows, which calls it. Each lane takes the steps of the rules for one
// pixel, in their order; the sums grow pixel by pixel, in the order the
// rules give.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/lanes.h"
#include "pixel/statistics_walk.h"
#include "pixel/unpremultiply_lanes.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_histogram.h"
#include "tone/tone_luma.h"

// Near black, channel / luma says nothing about colour: such pixels add no cast.
constexpr double kMinChromaLuma = 1e-6;

// Saturation at which a pixel stops counting as near-neutral; below it the
// chroma weight falls off with the square of the distance from this limit.
constexpr double kNeutralSaturationLimit = 0.45;

template <typename L>
struct NeutralChromaLanes {
    // A pixel that is not near neutral adds no chroma; its weight and casts
    // are -0.0, the one value whose addition changes no double (-0.0 and NaN
    // included), so that they can be added as if it did.
    typename L::Mask near_neutral;
    typename L::Real weight;
    typename L::Real cast[3];
};

// What a pixel of colour `color`, luma `luma` and weight `alpha` adds to its
// bin's chroma sums.
template <typename L>
NeutralChromaLanes<L> NeutralChroma(const ColorLanes<L>& color, typename L::Real luma, typename L::Real alpha) {
    using Real = typename L::Real;
    // std::max({r, g, b}) and std::min({r, g, b}): the first of equal values.
    Real brightest = color.red;
    brightest = brightest < color.green ? color.green : brightest;
    brightest = brightest < color.blue ? color.blue : brightest;
    Real darkest = color.red;
    darkest = color.green < darkest ? color.green : darkest;
    darkest = color.blue < darkest ? color.blue : darkest;

    NeutralChromaLanes<L> chroma;
    chroma.near_neutral = Not<L>((darkest < 0.0) | (luma <= kMinChromaLuma) | (brightest <= kMinChromaLuma));
    // A lane that adds no chroma divides by 1 instead, so that none divides by 0.
    const Real one = Splat<L>(1.0), nothing = Splat<L>(-0.0);
    const Real saturation = (brightest - darkest) / (chroma.near_neutral ? brightest : one);
    Real falloff = 1.0 - saturation / kNeutralSaturationLimit;
    falloff = IfGreater<L>(falloff, Splat<L>(0.0));  // not above 0 becomes 0, NaN included
    const Real weight = (falloff * alpha) * falloff;
    chroma.weight = chroma.near_neutral ? weight : nothing;
    const Real safe_luma = chroma.near_neutral ? luma : one;
    chroma.cast[0] = chroma.near_neutral ? (color.red / safe_luma - 1.0) * weight : nothing;
    chroma.cast[1] = chroma.near_neutral ? (color.green / safe_luma - 1.0) * weight : nothing;
    chroma.cast[2] = chroma.near_neutral ? (color.blue / safe_luma - 1.0) * weight : nothing;
    return chroma;
}

// What one group of kWidth pixels adds to the bins, laid out pixel by pixel
// as a bin holds its sums: the terms are computed in lanes (one pixel per
// lane, one term per register), but added pixel by pixel, so each pixel's six
// terms are put side by side once per group, with a few shuffles, rather than
// gathered lane by lane for every pixel. Only values move here; nothing is
// computed.
constexpr std::int32_t kToneBinBytes = 6 * sizeof(double);

template <typename L>
struct ToneBinTerms {
    std::int32_t bin_offset[L::kWidth];  // bytes from the first bin to the pixel's
    // Per pixel, what it adds to its bin's weight, luma_sum, chroma_weight
    // and cast_sum[0] (the head), and to cast_sum[1] and cast_sum[2] (the tail).
    double head[L::kWidth][4];
    double tail[L::kWidth][2];
};

namespace tone_bin_pass_detail {

template <typename Vector>
void Store(double* to, const Vector& values) {
    std::memcpy(to, &values, sizeof values);
}

}  // namespace tone_bin_pass_detail

// Lane i of alpha, weighted_luma, chroma_weight and cast[0] becomes head[i],
// lane i of cast[1] and cast[2] becomes tail[i].
template <typename L>
void StoreToneBinTerms(typename L::Real alpha, typename L::Real weighted_luma, typename L::Real chroma_weight,
                       const typename L::Real (&cast)[3], ToneBinTerms<L>& terms) {
    using tone_bin_pass_detail::Store;
    if constexpr (L::kWidth == 2) {
        // Pairs of terms of one pixel: (alpha, weighted luma), (chroma weight, cast 0), (cast 1, cast 2).
        Store(terms.head[0], __builtin_shufflevector(alpha, weighted_luma, 0, 2));
        Store(terms.head[0] + 2, __builtin_shufflevector(chroma_weight, cast[0], 0, 2));
        Store(terms.head[1], __builtin_shufflevector(alpha, weighted_luma, 1, 3));
        Store(terms.head[1] + 2, __builtin_shufflevector(chroma_weight, cast[0], 1, 3));
        Store(terms.tail[0], __builtin_shufflevector(cast[1], cast[2], 0, 2));
        Store(terms.tail[1], __builtin_shufflevector(cast[1], cast[2], 1, 3));
    } else if constexpr (L::kWidth == 4) {
        // Interleaved pairs first, (alpha, weighted luma) and (chroma weight,
        // cast 0) of pixels 0 and 1, and of 2 and 3; then one pixel's two pairs.
        const DoubleLanes4 luma_low = __builtin_shufflevector(alpha, weighted_luma, 0, 4, 1, 5);
        const DoubleLanes4 luma_high = __builtin_shufflevector(alpha, weighted_luma, 2, 6, 3, 7);
        const DoubleLanes4 chroma_low = __builtin_shufflevector(chroma_weight, cast[0], 0, 4, 1, 5);
        const DoubleLanes4 chroma_high = __builtin_shufflevector(chroma_weight, cast[0], 2, 6, 3, 7);
        Store(terms.head[0], __builtin_shufflevector(luma_low, chroma_low, 0, 1, 4, 5));
        Store(terms.head[1], __builtin_shufflevector(luma_low, chroma_low, 2, 3, 6, 7));
        Store(terms.head[2], __builtin_shufflevector(luma_high, chroma_high, 0, 1, 4, 5));
        Store(terms.head[3], __builtin_shufflevector(luma_high, chroma_high, 2, 3, 6, 7));
        Store(terms.tail[0], __builtin_shufflevector(cast[1], cast[2], 0, 4, 1, 5));
        Store(terms.tail[2], __builtin_shufflevector(cast[1], cast[2], 2, 6, 3, 7));
    } else {
        static_assert(L::kWidth == 8, "two, four or eight lanes");
        // The same in four quarters: pixels 0 and 1, 2 and 3, 4 and 5, 6 and 7.
        const DoubleLanes8 luma_low = __builtin_shufflevector(alpha, weighted_luma, 0, 8, 1, 9, 2, 10, 3, 11);
        const DoubleLanes8 luma_high = __builtin_shufflevector(alpha, weighted_luma, 4, 12, 5, 13, 6, 14, 7, 15);
        const DoubleLanes8 chroma_low = __builtin_shufflevector(chroma_weight, cast[0], 0, 8, 1, 9, 2, 10, 3, 11);
        const DoubleLanes8 chroma_high = __builtin_shufflevector(chroma_weight, cast[0], 4, 12, 5, 13, 6, 14, 7, 15);
        Store(terms.head[0], __builtin_shufflevector(luma_low, chroma_low, 0, 1, 8, 9, 2, 3, 10, 11));
        Store(terms.head[2], __builtin_shufflevector(luma_low, chroma_low, 4, 5, 12, 13, 6, 7, 14, 15));
        Store(terms.head[4], __builtin_shufflevector(luma_high, chroma_high, 0, 1, 8, 9, 2, 3, 10, 11));
        Store(terms.head[6], __builtin_shufflevector(luma_high, chroma_high, 4, 5, 12, 13, 6, 7, 14, 15));
        Store(terms.tail[0], __builtin_shufflevector(cast[1], cast[2], 0, 8, 1, 9, 2, 10, 3, 11));
        Store(terms.tail[4], __builtin_shufflevector(cast[1], cast[2], 4, 12, 5, 13, 6, 14, 7, 15));
    }
}

// The bin pass over one row: every usable pixel into its bin, and its weight
// into `total_weight`, pixel by pixel.
template <typename Pixel>
using ToneBinsRowFn = void (*)(const Pixel* row, A_long width, const ToneBinLocator& locator,
                               ToneHistogram& histogram, double& total_weight);

namespace tone_bin_pass_detail {

template <typename L>
void ComputeBinTerms(const UnpremultipliedLanes<L>& lanes, const ToneBinLocator& locator, ToneBinTerms<L>& terms) {
    const ColorLanes<L> color{lanes.red, lanes.green, lanes.blue};
    const typename L::Real luma = ToneLuma<L>(color);
    const NeutralChromaLanes<L> chroma = NeutralChroma<L>(color, luma, lanes.weight);
    StoreToneBinTerms<L>(lanes.weight, lanes.weight * luma, chroma.weight, chroma.cast, terms);
    const typename L::Int32 cells = ToneLocatorCells<L>(luma, locator.cell_origin, locator.cell_scale);
    typename L::Int32 crowded;
    // As byte offsets into the bins, which a lane computes in one step for all.
    StoreLanes<L>(terms.bin_offset, LocateToneBins<L>(locator, luma, cells, crowded) * kToneBinBytes);
    // Cells with several thresholds are rare: only where bins are far
    // narrower than the cells, in images of a very wide range.
    if (AnyInt32Lane<L>(crowded)) {
        std::int32_t crowded_lanes[L::kWidth], cell_lanes[L::kWidth];
        double lumas[L::kWidth];
        StoreLanes<L>(crowded_lanes, crowded);
        StoreLanes<L>(cell_lanes, cells);
        StoreLanes<L>(lumas, luma);
        for (int i = 0; i < L::kWidth; ++i) {
            if (crowded_lanes[i]) {
                terms.bin_offset[i] =
                    static_cast<std::int32_t>(LocateToneBin(locator, lumas[i], cell_lanes[i])) * kToneBinBytes;
            }
        }
    }
}

// Pixel by pixel, in order: each sum grows as the rules have it grow. A
// bin's six sums are added to side by side, each on its own; a pixel that
// adds no chroma adds -0.0 to the chroma sums (see NeutralChromaLanes).
// A refused lane, whose colour and weight are 0, adds +0.0 to the weights and
// the luma sum and -0.0 to the chroma sums of whichever bin luma 0 falls in:
// no bit changes, since a sum that starts at +0.0 and grows by additions
// rounded to nearest is never -0.0. So every lane is added, unrolled, without
// a test per lane.
template <typename L>
void AddToBins(const ToneBinTerms<L>& terms, ToneHistogram& histogram, double& total) {
    static_assert(sizeof(ToneBin) == 6 * sizeof(double), "the sums lie side by side");
#pragma GCC unroll 8
    for (int i = 0; i < L::kWidth; ++i) {
        // weight, luma, chroma, 3 casts
        double* const sums = reinterpret_cast<double*>(reinterpret_cast<char*>(histogram.bins) + terms.bin_offset[i]);
        DoubleLanes4 head, head_terms;
        DoubleLanes2 tail, tail_terms;
        std::memcpy(&head, sums, sizeof head);
        std::memcpy(&tail, sums + 4, sizeof tail);
        std::memcpy(&head_terms, terms.head[i], sizeof head_terms);
        std::memcpy(&tail_terms, terms.tail[i], sizeof tail_terms);
        head += head_terms;
        tail += tail_terms;
        std::memcpy(sums, &head, sizeof head);
        std::memcpy(sums + 4, &tail, sizeof tail);
        total += terms.head[i][0];
    }
}

}  // namespace tone_bin_pass_detail

// The divisions of a group's chroma terms take longer than anything else;
// each group's terms are computed before the group before it is added, so
// that the divider works while the sums grow.
template <typename L, typename Pixel>
[[gnu::flatten]] void ToneBinsOfRow(const Pixel* row, A_long width, const ToneBinLocator& locator,
                                    ToneHistogram& histogram, double& total_weight) {
    using namespace tone_bin_pass_detail;
    double total = total_weight;
    ToneBinTerms<L> terms[2];
    int pending = -1;  // the group whose terms wait to be added
    ForEachUsableGroup<L>(row, width, [&](const UnpremultipliedLanes<L>& lanes, std::int64_t) {
        const int next = pending == 0 ? 1 : 0;
        ComputeBinTerms<L>(lanes, locator, terms[next]);
        if (pending >= 0) AddToBins<L>(terms[pending], histogram, total);
        pending = next;
    });
    if (pending >= 0) AddToBins<L>(terms[pending], histogram, total);
    total_weight = total;
}


// One bin pass over the whole image, row by row with `bins_of_row`, by the
// range the histogram holds. Returns 0 or the abort callback's code,
// unchanged; after an abort the bins hold what the rows before it gave.
template <typename Pixel>
PF_Err GatherToneBins(const HostAbort& abort, const PF_EffectWorld& image, ToneHistogram& histogram,
                      ToneBinsRowFn<Pixel> bins_of_row) {
    ToneBinLocator locator;
    BuildToneBinLocator(histogram.min_asinh_luma, histogram.max_asinh_luma, locator);
    double total_weight = histogram.total_weight;
    const PF_Err err = WalkRows<Pixel>(abort, image, [&](const Pixel* row, A_long width) {
        bins_of_row(row, width, locator, histogram, total_weight);
    });
    histogram.total_weight = total_weight;
    return err;
}
