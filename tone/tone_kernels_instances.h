// The tone kernel tables of one instruction set, for a unit built with its
// flags: each row kernel instantiated for the unit's lanes. `Lanes` must be
// declared in that unit's anonymous namespace, so that every instantiation
// stays local to it.
#pragma once

#include "pixel/kernel_set.h"
#include "tone/tone_kernels.h"

template <typename Lanes>
struct ToneKernelTables {
    template <typename Pixel>
    static constexpr ToneKernels<Pixel> Table() {
        return {&ToneRangeOfRow<Lanes, Pixel>, &ToneBinsOfRow<Lanes, Pixel>, &ToneMapRow<Lanes, Pixel>};
    }
};
