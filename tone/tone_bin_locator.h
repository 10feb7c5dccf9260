// The bin of a pixel's luma, found without an inverse hyperbolic sine per
// pixel: a bin pass knows its range before its first pixel, so the lumas at
// which the bin index steps up can be found once, and each pixel's bin read
// off against them. Why that gives the formula's bin for every luma is
// argued in tone_bin_locator.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel/lanes.h"
#include "tone/tone_histogram.h"

// The bin the rules give to asinh luma L in the range [min, max]: 0 for a
// flat or missing range, otherwise the integer part of
// (L - min) / (max - min) * 2047 clamped to 0..2047.
std::size_t ToneBinOfAsinhLuma(double asinh_luma, double min_asinh_luma, double max_asinh_luma);

// The same for linear luma: ToneBinOfAsinhLuma of its ReproducibleAsinh.
std::size_t ToneBinOfLuma(double luma, double min_asinh_luma, double max_asinh_luma);

// Lumas are sorted into this many equal cells between the first and the last
// threshold; a cell holds the thresholds that fall into it.
constexpr int kToneLocatorCells = 8192;

struct ToneBinLocator {
    // threshold[j] is the least double luma whose bin is at least j, for j in
    // 1..2047; threshold[2048] is a sentinel that no luma passes.
    double threshold[kToneBinCount + 1];
    // Cell of a luma: (luma - cell_origin) * cell_scale, clamped to the cells
    // and truncated.
    double cell_origin;
    double cell_scale;
    // How many thresholds lie in the cells before cell c; the last entry
    // counts them all.
    std::uint16_t thresholds_before_cell[kToneLocatorCells + 1];
};

// The cell of each lane's luma: the difference from the origin times the
// scale, clamped to the cells and truncated. NaN, which only a luma of
// +-infinity with a zero scale gives, goes to cell 0.
template <typename L>
typename L::Int32 ToneLocatorCells(typename L::Real luma, double cell_origin, double cell_scale) {
    const typename L::Real position = (luma - cell_origin) * cell_scale;
    constexpr double kLastCell = kToneLocatorCells - 1;
    const typename L::Real clamped = IfLess<L>(Splat<L>(kLastCell), IfGreater<L>(position, Splat<L>(0.0)));
    return TruncateToInt32<L>(clamped);
}

// The thresholds of the range [min, max] and the cells over them. A flat or
// missing range, or one whose width is not finite, puts every luma into bin 0
// and needs no threshold: all of them are then the sentinel.
void BuildToneBinLocator(double min_asinh_luma, double max_asinh_luma, ToneBinLocator& locator);

inline int ToneLocatorCell(const ToneBinLocator& locator, double luma) {
    return ToneLocatorCells<LaneTypes<1>>(luma, locator.cell_origin, locator.cell_scale);
}

// The bin of `luma` in cell `cell`: the thresholds before the cell lie below
// the luma, those after it above, so only the cell's own are compared.
// Always inlined: the kernels of the wider instruction sets call it, and a
// copy compiled for them must never be linked in for baseline callers.
[[gnu::always_inline]] inline std::size_t LocateToneBin(const ToneBinLocator& locator, double luma, int cell) {
    std::size_t bin = locator.thresholds_before_cell[cell];
    std::size_t candidates = locator.thresholds_before_cell[cell + 1] - bin;
    if (candidates <= 1) {
        // The usual case, and free of branches: at most one threshold here.
        return bin + (candidates & static_cast<std::size_t>(locator.threshold[bin + 1] <= luma));
    }
    while (candidates > 0) {
        const std::size_t half = candidates / 2;
        if (locator.threshold[bin + half + 1] <= luma) {
            bin += half + 1;
            candidates -= half + 1;
        } else {
            candidates = half;
        }
    }
    return bin;
}

// The bin of each lane's luma, for lanes whose cell holds at most one
// threshold; `crowded` is set for a lane whose cell holds more, whose bin must
// then come from LocateToneBin. Both thresholds_before_cell[cell] and [cell + 1]
// arrive in one 32-bit word, low half first.
template <typename L>
typename L::Int32 LocateToneBins(const ToneBinLocator& locator, typename L::Real luma, typename L::Int32 cell,
                                 typename L::Int32& crowded) {
    using Int32 = typename L::Int32;
    const Int32 counts = GatherWords<L>(locator.thresholds_before_cell, cell * 2);
    const Int32 before = counts & 0xFFFF;
    const Int32 candidates = (counts >> 16 & 0xFFFF) - before;
    crowded = candidates > 1;
    const typename L::Real next_threshold = Gather<L>(locator.threshold, before + 1);
    const Int32 passes = ToInt32Mask<L>(next_threshold <= luma);
    return before + ((candidates == 1) & passes & 1);
}

inline std::size_t LocateToneBin(const ToneBinLocator& locator, double luma) {
    return LocateToneBin(locator, luma, ToneLocatorCell(locator, luma));
}
