// The tone kernels of one instruction set, for a unit built with its flags.
// `Lanes` must be declared in that unit's anonymous namespace, so that every
// instantiation stays local to it. Each lane computes what the histogram's
// passes and TransferTone compute for one pixel, in their order.
#pragma once

#include "pixel/color_block.h"
#include "pixel/lanes.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_kernels.h"
#include "tone/tone_luma.h"
#include "tone/tone_map.h"

namespace tone_kernels_detail {

template <typename L>
ColorLanes<L> LoadColorLanes(const ColorBlock& colors, int first) {
    return {LoadLanes<L>(colors.red + first), LoadLanes<L>(colors.green + first), LoadLanes<L>(colors.blue + first)};
}

template <typename L>
void Lumas(const ColorBlock& colors, double* luma) {
    for (int first = 0; first < LanesToFill(colors.count); first += L::kWidth) {
        StoreLanes<L>(luma + first, ToneLuma<L>(LoadColorLanes<L>(colors, first)));
    }
}

template <typename L>
void BinTerms(const ColorBlock& colors, const ToneBinLocator& locator, ToneBinTerms& terms) {
    using Real = typename L::Real;
    for (int first = 0; first < LanesToFill(colors.count); first += L::kWidth) {
        const ColorLanes<L> color = LoadColorLanes<L>(colors, first);
        const Real alpha = LoadLanes<L>(colors.weight + first);
        const Real luma = ToneLuma<L>(color);
        StoreLanes<L>(terms.luma + first, luma);
        StoreLanes<L>(terms.weighted_luma + first, alpha * luma);
        StoreLanes<L>(terms.cell + first, ToneLocatorCells<L>(luma, locator.cell_origin, locator.cell_scale));

        const NeutralChromaLanes<L> chroma = NeutralChroma<L>(color, luma, alpha);
        StoreMaskBytes<L>(terms.near_neutral + first, chroma.near_neutral);
        StoreLanes<L>(terms.chroma_weight + first, chroma.weight);
        StoreLanes<L>(terms.cast[0] + first, chroma.cast[0]);
        StoreLanes<L>(terms.cast[1] + first, chroma.cast[1]);
        StoreLanes<L>(terms.cast[2] + first, chroma.cast[2]);
    }
}

template <typename L>
void Transfer(const ToneMap& map, const ColorBlock& colors, MappedBlock& mapped) {
    for (int first = 0; first < LanesToFill(colors.count); first += L::kWidth) {
        const ColorLanes<L> transferred = TransferToneLanes<L>(map, LoadColorLanes<L>(colors, first));
        StoreLanes<L>(mapped.red + first, transferred.red);
        StoreLanes<L>(mapped.green + first, transferred.green);
        StoreLanes<L>(mapped.blue + first, transferred.blue);
    }
}

}  // namespace tone_kernels_detail

template <typename Lanes>
constexpr ToneKernels MakeToneKernels() {
    using namespace tone_kernels_detail;
    return {&Lumas<Lanes>, &BinTerms<Lanes>, &Transfer<Lanes>};
}
