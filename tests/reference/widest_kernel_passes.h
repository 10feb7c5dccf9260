// One statistics pass over one image with a given kernel table, or with the
// table a render call on this processor would choose: for the tests that
// measure an image pass by pass.
#pragma once

#include "balance/balance_matching.h"
#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/instruction_set.h"
#include "tone/tone_matching.h"

// The range pass when `range_pass` is true, the bin pass otherwise.
template <typename Pixel>
PF_Err GatherToneStats(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                       bool range_pass, const ToneKernels<Pixel>& kernels) {
    // Each pass takes its own kernel from the same table: the range pass uses `kernels.range` and
    // the bin pass uses `kernels.bins`. Each call builds its own HostAbort from `in_data`.
    if (range_pass) return GatherToneRange<Pixel>(HostAbort(in_data), image, histogram, kernels.range);
    return GatherToneBins<Pixel>(HostAbort(in_data), image, histogram, kernels.bins);
}

// Looks up the tone kernel table for WidestSupportedInstructionSet(), so a test measures the
// kernels a render on this processor would run, not a chosen instruction set.
template <typename Pixel>
PF_Err GatherToneStatsWithWidestKernels(const PF_InData& in_data, const PF_EffectWorld& image,
                                        ToneHistogram& histogram, bool range_pass) {
    return GatherToneStats<Pixel>(in_data, image, histogram, range_pass,
                                  ToneMatching::kKernels.For<Pixel>(WidestSupportedInstructionSet()));
}

// This wrapper and the 16-bit and float ones fix the pixel type. That gives them the same
// signature as reference::GatherToneStats, so a test can compare the two pass by pass.
inline PF_Err GatherToneStats8(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                               bool range_pass) {
    return GatherToneStatsWithWidestKernels<PF_Pixel8>(in_data, image, histogram, range_pass);
}

inline PF_Err GatherToneStats16(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                                bool range_pass) {
    return GatherToneStatsWithWidestKernels<PF_Pixel16>(in_data, image, histogram, range_pass);
}

inline PF_Err GatherToneStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image,
                                   ToneHistogram& histogram, bool range_pass) {
    return GatherToneStatsWithWidestKernels<PF_PixelFloat>(in_data, image, histogram, range_pass);
}

// Balance matching's table is taken for the widest supported instruction set too. Only its
// `gather` kernel is used, because its statistics come from a single pass.
template <typename Pixel>
PF_Err GatherChannelStatsWithWidestKernels(const PF_InData& in_data, const PF_EffectWorld& image,
                                           ChannelStats& stats) {
    return GatherChannelStats<Pixel>(HostAbort(in_data), image, stats,
                                     BalanceMatching::kKernels.For<Pixel>(WidestSupportedInstructionSet()).gather);
}

// The three channel wrappers only fix the pixel type. Each call looks up the widest supported
// instruction set again.
inline PF_Err GatherChannelStats8(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStatsWithWidestKernels<PF_Pixel8>(in_data, image, stats);
}

inline PF_Err GatherChannelStats16(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStatsWithWidestKernels<PF_Pixel16>(in_data, image, stats);
}

inline PF_Err GatherChannelStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return GatherChannelStatsWithWidestKernels<PF_PixelFloat>(in_data, image, stats);
}
