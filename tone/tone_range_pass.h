// The range pass of tone matching: the darkest and the brightest luma of an
// image's usable pixels, recorded in its histogram as their inverse
// hyperbolic sines. The row kernel, built once per instruction set, and the
// frame's walk over the rows, which calls it.
#pragma once

#include <cstdint>
#include <limits>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/lanes.h"
#include "pixel/unpremultiply_lanes.h"
#include "tone/tone_histogram.h"
#include "tone/tone_luma.h"

// The darkest and the brightest luma of the usable pixels a range pass has
// met so far, each the first met of equal values, as the pass's strict
// comparisons keep them.
struct LumaExtremes {
    double darkest = std::numeric_limits<double>::infinity();     // before any pixel
    double brightest = -std::numeric_limits<double>::infinity();  // before any pixel
};

// The range pass over one row: its usable pixels' lumas into `extremes`.
template <typename Pixel>
using ToneRangeRowFn = void (*)(const Pixel* row, A_long width, LumaExtremes& extremes);

// The row's extremes are found lane by lane; lanes of equal value hold the
// same bits unless the value is 0, where the first zero luma met decides the
// sign. Then they are merged after the rows before, ties keeping the earlier.
template <typename L, typename Pixel>
[[gnu::flatten]] void ToneRangeOfRow(const Pixel* row, A_long width, LumaExtremes& extremes) {
    using Real = typename L::Real;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Real darkest = Splat<L>(kInfinity);
    Real brightest = Splat<L>(-kInfinity);
    bool zero_met = false;
    double first_zero = 0.0;
    ForEachUsableGroup<L>(row, width, [&](const UnpremultipliedLanes<L>& lanes, std::int64_t) {
        const Real luma = ToneLuma<L>({lanes.red, lanes.green, lanes.blue});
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

// One range pass over the whole image, row by row with `range_of_row`.
// Returns 0 or the abort callback's code, unchanged; after an abort the range
// holds what the rows before it gave. Instantiated for PF_Pixel8, PF_Pixel16
// and PF_PixelFloat.
template <typename Pixel>
PF_Err GatherToneRange(const HostAbort& abort, const PF_EffectWorld& image, ToneHistogram& histogram,
                       ToneRangeRowFn<Pixel> range_of_row);
