// The colour-balance kernels of one instruction set, for a unit built with
// its flags. `Lanes` must be declared in that unit's anonymous namespace, so
// that every instantiation stays local to it.
#pragma once

#include <cstdint>

#include "balance/balance_kernels.h"
#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "host/host_api.h"
#include "pixel/lanes.h"
#include "pixel/map_span_lanes.h"
#include "pixel/unpremultiply_lanes.h"

namespace balance_kernels_detail {

// Conversions kWidth pixels at a time, then the running update pixel by
// pixel: each waits for the one before it.
template <typename L, typename Pixel>
[[gnu::flatten]] void GatherRow(const Pixel* row, A_long width, ChannelStats& stats) {
    ChannelStats running = stats;  // in registers along the chain
    ForEachUsableGroup<L>(row, width, [&running](const UnpremultipliedLanes<L>& lanes, std::int64_t) {
        double red[L::kWidth], green[L::kWidth], blue[L::kWidth], weight[L::kWidth];
        StoreLanes<L>(red, lanes.red);
        StoreLanes<L>(green, lanes.green);
        StoreLanes<L>(blue, lanes.blue);
        StoreLanes<L>(weight, lanes.weight);
        for (unsigned usable = MaskBits<L>(lanes.usable); usable != 0; usable &= usable - 1) {
            const int i = __builtin_ctz(usable);
            AddWeightedColor(running, {red[i], green[i], blue[i]}, weight[i]);
        }
    });
    stats = running;
}

// The transfer is copied first: the output's bytes could alias it, and would
// make every use of it a fresh load.
template <typename L, typename Pixel>
[[gnu::flatten]] void MapRow(const BalanceTransfer& transfer, const Pixel* source, Pixel* output,
                             std::int64_t count, double amount) {
    const BalanceTransfer local_transfer = transfer;
    MapSpan<L>(source, output, count,
               [&local_transfer](const ColorLanes<L>& color) {
                   return ApplyBalanceTransferLanes<L>(local_transfer, color);
               },
               amount);
}

template <typename GatherLanes, typename MapLanes, typename Pixel>
constexpr BalanceKernels<Pixel> MakeBalanceKernels() {
    return {&GatherRow<GatherLanes, Pixel>, &MapRow<MapLanes, Pixel>};
}

}  // namespace balance_kernels_detail

// The gathering pass waits on its running update; its conversions may use
// narrower lanes than the pixel loop, which only computes.
template <typename GatherLanes, typename MapLanes>
constexpr BalanceKernelSet MakeBalanceKernelSet() {
    using namespace balance_kernels_detail;
    return {MakeBalanceKernels<GatherLanes, MapLanes, PF_Pixel8>(),
            MakeBalanceKernels<GatherLanes, MapLanes, PF_Pixel16>(),
            MakeBalanceKernels<GatherLanes, MapLanes, PF_PixelFloat>()};
}
