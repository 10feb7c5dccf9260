// An algorithm's per-row kernels for the three pixel records, as one unit
// builds them for one instruction set, and the choice of the set a call uses.
#pragma once

#include <type_traits>

#include "host/host_api.h"
#include "pixel/instruction_set.h"

template <template <typename Pixel> class Kernels>
struct KernelSet {
    Kernels<PF_Pixel8> pixel8;
    Kernels<PF_Pixel16> pixel16;
    Kernels<PF_PixelFloat> pixel_float;

    template <typename Pixel>
    const Kernels<Pixel>& For() const {
        if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
            return pixel8;
        } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
            return pixel16;
        } else {
            static_assert(std::is_same_v<Pixel, PF_PixelFloat>, "kernels exist for the host's records only");
            return pixel_float;
        }
    }
};

// The set built for `set`, which must be supported by this processor.
template <template <typename Pixel> class Kernels>
const KernelSet<Kernels>& KernelSetFor(InstructionSet set, const KernelSet<Kernels>& sse2,
                                       const KernelSet<Kernels>& avx2, const KernelSet<Kernels>& avx512) {
    return set == InstructionSet::kAvx512 ? avx512 : set == InstructionSet::kAvx2 ? avx2 : sse2;
}
