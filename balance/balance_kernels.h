// Colour balance's kernel table: for one pixel record, the row kernels of
// the gathering pass and the pixel loop, as one unit builds them for one
// instruction set.
#pragma once

#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "pixel/kernel_set.h"
#include "pixel/map_span_lanes.h"

template <typename Pixel>
struct BalanceKernels {
    ChannelGatherRowFn<Pixel> gather;
    MapSpanFn<Pixel, BalanceTransfer> map;
};

using BalanceKernelSet = KernelSet<BalanceKernels>;

// One set per instruction set, each defined in a unit built for it.
extern const BalanceKernelSet kBalanceKernelsSse2, kBalanceKernelsAvx2, kBalanceKernelsAvx512;
