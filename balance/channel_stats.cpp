/*
 * Gathers the channel statistics of a frame with an instruction set chosen by the caller. The
 * template looks up that set's kernel table for the pixel type and walks the image's rows through
 * its gather kernel, adding into the caller's stats. The three depth wrappers pass
 * WidestSupportedInstructionSet instead.
 */
#include "balance/channel_stats.h"

#include "balance/balance_kernels.h"
#include "pixel/statistics_walk.h"

template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats,
                          InstructionSet instruction_set) {
    // A reference to the chosen build's table. Its gather pointer is called once per row, so each
    // row's update starts from the statistics the row before it left.
    const BalanceKernels<Pixel>& kernels = BalanceKernelsFor<Pixel>(instruction_set);
    // After an abort the statistics hold what the rows before it gave.
    return WalkRows<Pixel>(in_data, image, [&](const Pixel* row, A_long width) { kernels.gather(row, width, stats); });
}

// Explicit instantiations for the three pixel types, so that the template body stays in this unit
// and the depth wrappers and other callers link against these copies.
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
