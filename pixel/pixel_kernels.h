// The per-pixel kernels of the pixel layer, built for each instruction set,
// and the choice among them: converting a block of pixels to straight colour,
// and blending and storing a block's new colours.
#pragma once

#include <type_traits>

#include "host/host_api.h"
#include "pixel/color_block.h"
#include "pixel/instruction_set.h"

template <typename Pixel>
struct PixelKernels {
    // `count` pixels (1 to kBlockPixels) into `block`.
    void (*unpremultiply)(const Pixel* pixels, int count, ColorBlock& block);
    // Writes block.count pixels of `output` from `source`, its colours and their mapping.
    void (*blend_and_store)(const Pixel* source, const ColorBlock& colors, const MappedBlock& mapped, double amount,
                            Pixel* output);
};

struct PixelKernelSet {
    PixelKernels<PF_Pixel8> pixel8;
    PixelKernels<PF_Pixel16> pixel16;
    PixelKernels<PF_PixelFloat> pixel_float;
};

// One set per instruction set, each defined in a unit built for it.
extern const PixelKernelSet kPixelKernelsSse2;
extern const PixelKernelSet kPixelKernelsAvx2;
extern const PixelKernelSet kPixelKernelsAvx512;

// `set` must be supported by this processor.
template <typename Pixel>
const PixelKernels<Pixel>& PixelKernelsFor(InstructionSet set) {
    const PixelKernelSet& kernels = set == InstructionSet::kAvx512 ? kPixelKernelsAvx512
                                    : set == InstructionSet::kAvx2 ? kPixelKernelsAvx2
                                                                   : kPixelKernelsSse2;
    if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
        return kernels.pixel8;
    } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
        return kernels.pixel16;
    } else {
        return kernels.pixel_float;
    }
}
