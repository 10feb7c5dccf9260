#include "balance/channel_stats.h"

#include "pixel/pixel_kernels.h"
#include "pixel/statistics_walk.h"

template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats,
                          InstructionSet instruction_set) {
    // A local copy, so that the chain from pixel to pixel runs in registers.
    ChannelStats running = stats;
    const PF_Err err = WalkUsableBlocks<Pixel>(
        in_data, image, PixelKernelsFor<Pixel>(instruction_set).unpremultiply, [&running](const ColorBlock& block) {
            for (int i = 0; i < block.count; ++i) {
                if (block.usable[i]) {
                    AddWeightedColor(running, {block.red[i], block.green[i], block.blue[i]}, block.weight[i]);
                }
            }
        });
    // After an abort too: the statistics hold what the rows before it gave.
    stats = running;
    return err;
}

template PF_Err GatherChannelStats<PF_Pixel8>(const PF_InData&, const PF_EffectWorld&, ChannelStats&,
                                              InstructionSet);
template PF_Err GatherChannelStats<PF_Pixel16>(const PF_InData&, const PF_EffectWorld&, ChannelStats&,
                                               InstructionSet);
template PF_Err GatherChannelStats<PF_PixelFloat>(const PF_InData&, const PF_EffectWorld&, ChannelStats&,
                                                  InstructionSet);

PF_Err GatherChannelStats8(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStats<PF_Pixel8>(in_data, image, stats, WidestSupportedInstructionSet());
}

PF_Err GatherChannelStats16(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStats<PF_Pixel16>(in_data, image, stats, WidestSupportedInstructionSet());
}

PF_Err GatherChannelStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStats<PF_PixelFloat>(in_data, image, stats, WidestSupportedInstructionSet());
}
