// The plain reading of colour balance's pass and colour mapping, one pixel
// at a time. The library's fast paths are checked against it.
#pragma once

#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "host/host_api.h"
#include "pixel/straight_color.h"

namespace reference {

void AddWeightedColor(ChannelStats& stats, const StraightColor& color, double weight);

template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);

StraightColor ApplyBalanceTransfer(const BalanceTransfer& transfer, const StraightColor& color);

// A render routine of colour balance in the plain render loop.
template <typename Pixel>
PF_Err RenderBalanceMatch(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                          PF_EffectWorld* output, double amount);

}  // namespace reference
