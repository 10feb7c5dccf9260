// The colour-balance measurement of one image: per straight colour channel,
// the alpha-weighted mean and sum of squared deviations, gathered in a
// single pass.
#pragma once

#include "host/host_api.h"
#include "pixel/instruction_set.h"
#include "pixel/straight_color.h"

struct ChannelStats {
    double total_weight;
    double mean[3];    // red, green, blue
    double sq_dev[3];  // sum of weighted squared deviations from the mean
};

// Counts one pixel into the running statistics (West's weighted form of
// Welford's update). The order of the operations fixes the rounding, so the
// statistics of an image are reproducible bit for bit. Each pixel's update
// waits for the one before it; inline, so that a pass keeps the statistics
// in registers, and always inlined: the kernels of the wider instruction
// sets call it, and a copy compiled for them must never be linked in for
// baseline callers.
[[gnu::always_inline]] inline void AddWeightedColor(ChannelStats& stats, const StraightColor& color, double weight) {
    // Every counted weight is above the usable-alpha limit, so the new total
    // is never 0.
    const double new_total = stats.total_weight + weight;
    const double values[3] = {color.red, color.green, color.blue};
    for (int c = 0; c < 3; ++c) {
        const double x = values[c];
        const double delta = (x - stats.mean[c]) * weight;
        const double new_mean = stats.mean[c] + delta / new_total;
        // The deviation from the new mean times the weighted deviation from the old one.
        const double new_sq_dev = stats.sq_dev[c] + (x - new_mean) * delta;
        stats.mean[c] = new_mean;
        stats.sq_dev[c] = new_sq_dev;
    }
    stats.total_weight = new_total;
}

// Adds every usable pixel of the whole image, rows top to bottom and pixels
// left to right, to `stats`, which is never reset here. Polls abort every
// 32 rows and returns its code unchanged; an image without data is not
// walked and abort is not polled. The pixels are converted with the kernels
// of `instruction_set`, which the processor must support; every set gives
// the same statistics.
template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats,
                          InstructionSet instruction_set);

extern template PF_Err GatherChannelStats<PF_Pixel8>(const PF_InData&, const PF_EffectWorld&, ChannelStats&,
                                                     InstructionSet);
extern template PF_Err GatherChannelStats<PF_Pixel16>(const PF_InData&, const PF_EffectWorld&, ChannelStats&,
                                                      InstructionSet);
extern template PF_Err GatherChannelStats<PF_PixelFloat>(const PF_InData&, const PF_EffectWorld&, ChannelStats&,
                                                         InstructionSet);

// The same with the widest instruction set the processor supports.
PF_Err GatherChannelStats8(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);
PF_Err GatherChannelStats16(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);
PF_Err GatherChannelStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats);
