// The colour-balance algorithm in the shape the common render loop expects.
#pragma once

#include "balance/balance_kernels.h"
#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "host/host_api.h"
#include "pixel/instruction_set.h"
#include "pixel/render_loop.h"

struct BalanceMatching {
    using Statistics = ChannelStats;
    using Transfer = BalanceTransfer;

    // All seven values to 0: the gathering pass only adds.
    static void Reset(ChannelStats& stats) { stats = ChannelStats{}; }

    static constexpr int kPassesPerImage = 1;

    template <typename Pixel>
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats,
                         InstructionSet instruction_set) {
        return GatherChannelStats<Pixel>(in_data, image, stats, instruction_set);
    }

    static double TotalWeight(const ChannelStats& stats) { return stats.total_weight; }

    static void BuildTransfer(const ChannelStats& source, const ChannelStats& reference,
                              BalanceTransfer& transfer) {
        transfer = BuildBalanceTransfer(source, reference);
    }

    template <typename Pixel>
    static MapSpanFn<Pixel, BalanceTransfer> MapSpan(InstructionSet instruction_set) {
        return BalanceKernelsFor<Pixel>(instruction_set).map;
    }
};
