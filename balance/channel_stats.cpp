#include "balance/channel_stats.h"

#include "pixel/statistics_walk.h"

void AddWeightedColor(ChannelStats& stats, const StraightColor& color, double weight) {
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

template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return WalkUsablePixels<Pixel>(in_data, image, [&stats](const StraightColor& color, double weight) {
        AddWeightedColor(stats, color, weight);
    });
}

template PF_Err GatherChannelStats<PF_Pixel8>(const PF_InData&, const PF_EffectWorld&, ChannelStats&);
template PF_Err GatherChannelStats<PF_Pixel16>(const PF_InData&, const PF_EffectWorld&, ChannelStats&);
template PF_Err GatherChannelStats<PF_PixelFloat>(const PF_InData&, const PF_EffectWorld&, ChannelStats&);

PF_Err GatherChannelStats8(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStats<PF_Pixel8>(in_data, image, stats);
}

PF_Err GatherChannelStats16(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStats<PF_Pixel16>(in_data, image, stats);
}

PF_Err GatherChannelStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStats<PF_PixelFloat>(in_data, image, stats);
}
