// The colour-balance algorithm in the shape the common render loop expects.
#pragma once

#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "host/host_api.h"
#include "pixel/straight_color.h"

struct BalanceMatching {
    using Statistics = ChannelStats;
    using Transfer = BalanceTransfer;

    // All seven values to 0: the gathering pass only adds.
    static void Reset(ChannelStats& stats) { stats = ChannelStats{}; }

    // One pass per image.
    template <typename Pixel>
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
        return GatherChannelStats<Pixel>(in_data, image, stats);
    }

    static double TotalWeight(const ChannelStats& stats) { return stats.total_weight; }

    static void BuildTransfer(const ChannelStats& source, const ChannelStats& reference,
                              BalanceTransfer& transfer) {
        transfer = BuildBalanceTransfer(source, reference);
    }

    static void Map(const BalanceTransfer& transfer, const StraightColor& color, StraightColor& mapped) {
        mapped = ApplyBalanceTransfer(transfer, color);
    }
};
