// The tone kernels of one instruction set, for a unit built with its flags.
// `Lanes` must be declared in that unit's anonymous namespace, so that every
// instantiation stays local to it. Each lane computes what the histogram's
// passes and TransferTone compute for one pixel, in their order; the sums
// grow pixel by pixel, in the order the rules give.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "host/host_api.h"
#include "pixel/lanes.h"
#include "pixel/map_span_lanes.h"
#include "pixel/unpremultiply_lanes.h"
#include "tone/luma_extremes.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_bin_terms.h"
#include "tone/tone_histogram.h"
#include "tone/tone_kernels.h"
#include "tone/tone_luma.h"
#include "tone/tone_map.h"

namespace tone_kernels_detail {

template <typename L>
ColorLanes<L> ColorsOf(const UnpremultipliedLanes<L>& lanes) {
    return {lanes.red, lanes.green, lanes.blue};
}

// The row's extremes are found lane by lane; lanes of equal value hold the
// same bits unless the value is 0, where the first zero luma met decides the
// sign. Then they are merged after the rows before, ties keeping the earlier.
template <typename L, typename Pixel>
[[gnu::flatten]] void RangeOfRow(const Pixel* row, A_long width, LumaExtremes& extremes) {
    using Real = typename L::Real;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Real darkest = Splat<L>(kInfinity);
    Real brightest = Splat<L>(-kInfinity);
    bool zero_met = false;
    double first_zero = 0.0;
    ForEachUsableGroup<L>(row, width, [&](const UnpremultipliedLanes<L>& lanes, std::int64_t) {
        const Real luma = ToneLuma<L>(ColorsOf<L>(lanes));
        const Real low = lanes.usable ? luma : Splat<L>(kInfinity);
        const Real high = lanes.usable ? luma : Splat<L>(-kInfinity);
        darkest = low < darkest ? low : darkest;
        brightest = high > brightest ? high : brightest;
        if (!zero_met) {
            const unsigned zeros = MaskBits<L>(lanes.usable & (luma == 0.0));
            if (zeros != 0) {
                double lumas[L::kWidth];
                StoreLanes<L>(lumas, luma);
                first_zero = lumas[__builtin_ctz(zeros)];
                zero_met = true;
            }
        }
    });
    double darkest_lanes[L::kWidth], brightest_lanes[L::kWidth];
    StoreLanes<L>(darkest_lanes, darkest);
    StoreLanes<L>(brightest_lanes, brightest);
    double row_darkest = kInfinity, row_brightest = -kInfinity;
    for (int i = 0; i < L::kWidth; ++i) {
        if (darkest_lanes[i] < row_darkest) row_darkest = darkest_lanes[i];
        if (brightest_lanes[i] > row_brightest) row_brightest = brightest_lanes[i];
    }
    if (row_darkest == 0.0) row_darkest = first_zero;
    if (row_brightest == 0.0) row_brightest = first_zero;
    if (row_darkest < extremes.darkest) extremes.darkest = row_darkest;
    if (row_brightest > extremes.brightest) extremes.brightest = row_brightest;
}

template <typename L>
void ComputeBinTerms(const UnpremultipliedLanes<L>& lanes, const ToneBinLocator& locator, ToneBinTerms<L>& terms) {
    const ColorLanes<L> color = ColorsOf<L>(lanes);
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

// The divisions of a group's chroma terms take longer than anything else;
// each group's terms are computed before the group before it is added, so
// that the divider works while the sums grow.
template <typename L, typename Pixel>
[[gnu::flatten]] void BinsOfRow(const Pixel* row, A_long width, const ToneBinLocator& locator,
                                ToneHistogram& histogram, double& total_weight) {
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

// The map is copied first: the output's bytes could alias it, and would make
// every use of it a fresh load.
template <typename L, typename Pixel>
[[gnu::flatten]] void MapRow(const ToneMap& map, const Pixel* source, Pixel* output, std::int64_t count, double amount) {
    const ToneMap local_map = map;
    MapSpan<L>(source, output, count,
               [&local_map](const ColorLanes<L>& color) { return TransferToneLanes<L>(local_map, color); }, amount);
}

template <typename L, typename Pixel>
constexpr ToneKernels<Pixel> MakeToneKernels() {
    return {&RangeOfRow<L, Pixel>, &BinsOfRow<L, Pixel>, &MapRow<L, Pixel>};
}

}  // namespace tone_kernels_detail

template <typename Lanes>
constexpr ToneKernelSet MakeToneKernelSet() {
    using namespace tone_kernels_detail;
    return {MakeToneKernels<Lanes, PF_Pixel8>(), MakeToneKernels<Lanes, PF_Pixel16>(),
            MakeToneKernels<Lanes, PF_PixelFloat>()};
}
