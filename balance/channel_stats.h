// The colour-balance measurement of one image: per straight colour channel,
// the alpha-weighted mean and sum of squared deviations, gathered in a
// single pass.
#pragma once

#include "host/host_api.h"
#include "pixel/straight_color.h"

struct ChannelStats {
    double total_weight;
    double mean[3];    // red, green, blue
    double sq_dev[3];  // sum of weighted squared deviations from the mean
};

// Counts one pixel into the running statistics (West's weighted form of
// Welford's update). The order of the operations fixes the rounding, so the
// statistics of an image are reproducible bit for bit.
void AddWeightedColor(ChannelStats& stats, const StraightColor& color, double weight);

// Adds every usable pixel of the whole image, rows top to bottom and pixels
// left to right, to `stats`, which is never reset here. Polls abort every
// 32 rows and returns its code unchanged; an image without data is not
// walked and abort is not polled.
template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);

extern template PF_Err GatherChannelStats<PF_Pixel8>(const PF_InData&, const PF_EffectWorld&, ChannelStats&);
extern template PF_Err GatherChannelStats<PF_Pixel16>(const PF_InData&, const PF_EffectWorld&, ChannelStats&);
extern template PF_Err GatherChannelStats<PF_PixelFloat>(const PF_InData&, const PF_EffectWorld&,
                                                         ChannelStats&);

PF_Err GatherChannelStats8(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);
PF_Err GatherChannelStats16(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);
PF_Err GatherChannelStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);
