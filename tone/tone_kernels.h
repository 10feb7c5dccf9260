// The tone passes and the tone pixel loop over one row or span, built for
// each instruction set, and the choice among them.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "pixel/instruction_set.h"
#include "pixel/kernel_set.h"
#include "tone/luma_extremes.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_histogram.h"
#include "tone/tone_map.h"

template <typename Pixel>
struct ToneKernels {
    // The range pass over one row: its usable pixels' lumas into `extremes`.
    void (*range)(const Pixel* row, A_long width, LumaExtremes& extremes);
    // The bin pass over one row: every usable pixel into its bin, and its
    // weight into `total_weight`, pixel by pixel.
    void (*bins)(const Pixel* row, A_long width, const ToneBinLocator& locator, ToneHistogram& histogram,
                 double& total_weight);
    // The pixel loop over a span while the transfer is active.
    void (*map)(const ToneMap& map, const Pixel* source, Pixel* output, std::int64_t count, double amount);
};

using ToneKernelSet = KernelSet<ToneKernels>;

// One set per instruction set, each defined in a unit built for it.
extern const ToneKernelSet kToneKernelsSse2;
extern const ToneKernelSet kToneKernelsAvx2;
extern const ToneKernelSet kToneKernelsAvx512;

// `set` must be supported by this processor.
template <typename Pixel>
const ToneKernels<Pixel>& ToneKernelsFor(InstructionSet set) {
    return KernelSetFor(set, kToneKernelsSse2, kToneKernelsAvx2, kToneKernelsAvx512).template For<Pixel>();
}
