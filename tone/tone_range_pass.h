// The range pass of tone matching: the darkest and the brightest luma of an
// image's usable pixels, recorded in its histogram as their inverse
// hyperbolic sines. The row kernel, built once per instruction set, and the
// frame's walk over the rows, which calls it.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/lanes.h"
#include "pixel/unpremultiply_lanes.h"
#include "tone/tone_histogram.h"
#include "tone/tone_luma.h"
#include "tone/tone_luma_keys.h"

// The darkest and the brightest luma of the usable pixels a range pass has
// met so far, each the first met of equal values, as the pass's strict
// comparisons keep them.
struct LumaExtremes {
    double darkest = std::numeric_limits<double>::infinity();     // before any pixel
    double brightest = -std::numeric_limits<double>::infinity();  // before any pixel
    // The least and greatest exact key of the opaque integer pixels met
    // (tone_luma_keys.h): a row whose keys do not reach them cannot move the
    // extremes through its opaque pixels.
    std::uint32_t least_key = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t greatest_key = 0;
};

// The range pass over one row: its usable pixels' lumas into `extremes`.
template <typename Pixel>
using ToneRangeRowFn = void (*)(const Pixel* row, A_long width, LumaExtremes& extremes);

namespace tone_range_pass_detail {

// The lumas of the opaque pixels of the row's stretches whose key is `key`:
// the least of them when `darkest`, else the greatest (see tone_luma_keys.h).
template <typename L, typename Pixel>
double LumaOfKey(const Pixel* row, A_long width, std::uint32_t key, bool darkest) {
    using Real = typename L::Real;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Real found = Splat<L>(darkest ? kInfinity : -kInfinity);
    for (std::int64_t first = 0; first + kTransparentStretch <= width; first += kTransparentStretch) {
        ToneLumaKeys keys;
        if (!OpaqueStretchKeys<L>(row + first, keys) || !AnyWord<L>(ToneLumaKeys(keys == key))) continue;
        std::uint32_t key_of[kTransparentStretch];
        std::memcpy(key_of, &keys, sizeof key_of);
        for (std::int64_t group = 0; group < kTransparentStretch; group += L::kWidth) {
            const UnpremultipliedLanes<L> lanes = UnpremultiplyGroup<L>(row + first + group);
            typename L::Int32 group_keys;
            std::memcpy(&group_keys, key_of + group, sizeof group_keys);
            const Real luma = ToneLuma<L>({lanes.red, lanes.green, lanes.blue});
            const typename L::Mask of_key = ToReal<L>(group_keys) == static_cast<double>(key);
            found = darkest ? IfLess<L>(of_key ? luma : Splat<L>(kInfinity), found)
                            : IfGreater<L>(of_key ? luma : Splat<L>(-kInfinity), found);
        }
    }
    double lanes[L::kWidth];
    StoreLanes<L>(lanes, found);
    double result = lanes[0];
    for (int i = 1; i < L::kWidth; ++i) {
        result = darkest ? (lanes[i] < result ? lanes[i] : result) : (lanes[i] > result ? lanes[i] : result);
    }
    return result;
}

}  // namespace tone_range_pass_detail

// The row's extremes are found lane by lane; lanes of equal value hold the
// same bits unless the value is 0, where the first zero luma met decides the
// sign. Then they are merged after the rows before, ties keeping the earlier.
// Opaque stretches of integer pixels are ranged by exact integer keys, and
// only the pixels of the extreme keys are converted (see tone_luma_keys.h).
template <typename L, typename Pixel>
[[gnu::flatten]] void ToneRangeOfRow(const Pixel* row, A_long width, LumaExtremes& extremes) {
    using namespace tone_range_pass_detail;
    using Real = typename L::Real;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr bool kKeyed = !std::is_same_v<Pixel, PF_PixelFloat>;
    Real darkest = Splat<L>(kInfinity);
    Real brightest = Splat<L>(-kInfinity);
    bool zero_met = false;
    double first_zero = 0.0;
    ToneLumaKeyRange key_range;
    const auto take_stretch = [&key_range](const Pixel* stretch) {
        if constexpr (kKeyed) {
            ToneLumaKeys keys;
            if (!OpaqueStretchKeys<L>(stretch, keys)) return false;
            key_range.Add(keys);
            return true;
        } else {
            (void)stretch;
            return false;
        }
    };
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
    }, take_stretch);
    double darkest_lanes[L::kWidth], brightest_lanes[L::kWidth];
    StoreLanes<L>(darkest_lanes, darkest);
    StoreLanes<L>(brightest_lanes, brightest);
    double row_darkest = kInfinity, row_brightest = -kInfinity;
    for (int i = 0; i < L::kWidth; ++i) {
        if (darkest_lanes[i] < row_darkest) row_darkest = darkest_lanes[i];
        if (brightest_lanes[i] > row_brightest) row_brightest = brightest_lanes[i];
    }
    if constexpr (kKeyed) {
        // No integer-depth luma is -0: the first zero met is +0 wherever it was.
        // A key beyond the image's extreme key has a luma beyond every luma of
        // that key, so only a row that reaches the extreme key is rescanned.
        if (key_range.met) {
            const std::uint32_t least = key_range.Least(), greatest = key_range.Greatest();
            if (least <= extremes.least_key) {
                extremes.least_key = least;
                const double keyed_darkest = LumaOfKey<L>(row, width, least, true);
                if (keyed_darkest < row_darkest) row_darkest = keyed_darkest;
            }
            if (greatest >= extremes.greatest_key) {
                extremes.greatest_key = greatest;
                const double keyed_brightest = LumaOfKey<L>(row, width, greatest, false);
                if (keyed_brightest > row_brightest) row_brightest = keyed_brightest;
            }
        }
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
