// The pixel kernels of one instruction set, for a unit built with its flags.
// `Lanes` must be declared in that unit's anonymous namespace, so that every
// instantiation stays local to it.
#pragma once

#include "pixel/blend_lanes.h"
#include "pixel/pixel_kernels.h"
#include "pixel/unpremultiply_lanes.h"

template <typename Lanes>
constexpr PixelKernelSet MakePixelKernelSet() {
    return {
        {&UnpremultiplyBlock<Lanes, PF_Pixel8>, &BlendAndStoreBlock<Lanes, PF_Pixel8>},
        {&UnpremultiplyBlock<Lanes, PF_Pixel16>, &BlendAndStoreBlock<Lanes, PF_Pixel16>},
        {&UnpremultiplyBlock<Lanes, PF_PixelFloat>, &BlendAndStoreBlock<Lanes, PF_PixelFloat>},
    };
}
