// The per-pixel kernels of tone matching, built for each instruction set,
// and the choice among them.
#pragma once

#include <cstdint>

#include "pixel/color_block.h"
#include "pixel/instruction_set.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_map.h"

// What the bin pass adds for each pixel of a block, apart from the bin.
struct ToneBinTerms {
    double luma[kBlockPixels];
    double weighted_luma[kBlockPixels];   // alpha weight * luma
    std::int32_t cell[kBlockPixels];      // of the luma, in the bin locator
    std::uint8_t near_neutral[kBlockPixels];  // 1 where the pixel adds chroma
    double chroma_weight[kBlockPixels];
    double cast[3][kBlockPixels];         // red, green, blue: (channel / luma - 1) * chroma weight
};

struct ToneKernels {
    // The luma of every pixel of the block, for the range pass.
    void (*lumas)(const ColorBlock& colors, double* luma);
    void (*bin_terms)(const ColorBlock& colors, const ToneBinLocator& locator, ToneBinTerms& terms);
    // TransferTone of every pixel of the block.
    void (*transfer)(const ToneMap& map, const ColorBlock& colors, MappedBlock& mapped);
};

// One set per instruction set, each defined in a unit built for it.
extern const ToneKernels kToneKernelsSse2;
extern const ToneKernels kToneKernelsAvx2;
extern const ToneKernels kToneKernelsAvx512;

// `set` must be supported by this processor.
inline const ToneKernels& ToneKernelsFor(InstructionSet set) {
    return set == InstructionSet::kAvx512 ? kToneKernelsAvx512
           : set == InstructionSet::kAvx2 ? kToneKernelsAvx2
                                          : kToneKernelsSse2;
}
