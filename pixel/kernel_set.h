// An algorithm's kernel tables: per pixel record, the row kernels of one
// build (KernelSet), and the builds for every instruction set, of which a
// render call chooses one table, once (KernelBuilds).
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
    constexpr const Kernels<Pixel>& For() const {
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

// The set of one build: Tables::Table<Pixel>() gives the table of each
// record, its kernels instantiated with that build's lanes.
template <template <typename Pixel> class Kernels, typename Tables>
constexpr KernelSet<Kernels> MakeKernelSet() {
    return {Tables::template Table<PF_Pixel8>(), Tables::template Table<PF_Pixel16>(),
            Tables::template Table<PF_PixelFloat>()};
}

// One set per instruction set, each built in a unit compiled for it.
template <template <typename Pixel> class Kernels>
struct KernelBuilds {
    const KernelSet<Kernels>& sse2;
    const KernelSet<Kernels>& avx2;
    const KernelSet<Kernels>& avx512;

    // The table for `Pixel` built for `set`, which this processor must support.
    template <typename Pixel>
    const Kernels<Pixel>& For(InstructionSet set) const {
        const KernelSet<Kernels>& build =
            set == InstructionSet::kAvx512 ? avx512 : set == InstructionSet::kAvx2 ? avx2 : sse2;
        return build.template For<Pixel>();
    }
};
