// The colour-balance kernel tables of one instruction set, for a unit built
// with its flags: each row kernel instantiated for the unit's lanes, which
// must be declared in that unit's anonymous namespace, so that every
// instantiation stays local to it. The gathering pass waits on its running
// update; its conversions may use narrower lanes than the pixel loop, which
// only computes.
#pragma once

#include "balance/balance_kernels.h"
#include "pixel/kernel_set.h"

template <typename GatherLanes, typename MapLanes>
struct BalanceKernelTables {
    template <typename Pixel>
    static constexpr BalanceKernels<Pixel> Table() {
        return {&GatherChannelRow<GatherLanes, Pixel>, &BalanceMapRow<MapLanes, Pixel>};
    }
};
