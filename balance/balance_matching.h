// The colour-balance algorithm in the shape the common render loop expects.
#pragma once

#include "balance/balance_kernels.h"
#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/kernel_set.h"

// The hooks a render loop calls for this algorithm. It resets and fills one ChannelStats per image
// through the gathering kernel, reads each record's total weight, and turns a source and a
// reference record into the BalanceTransfer that the map kernel applies.
struct BalanceMatching {
    using Statistics = ChannelStats;
    using Transfer = BalanceTransfer;
    template <typename Pixel>
    using Kernels = BalanceKernels<Pixel>;

    // The three kernel builds in the order SSE2, AVX2, AVX-512; each table is defined in its own
    // unit, compiled with that instruction set's flags.
    static constexpr KernelBuilds<BalanceKernels> kKernels{kBalanceKernelsSse2, kBalanceKernelsAvx2,
                                                           kBalanceKernelsAvx512};

    // All seven values to 0: the gathering pass only adds.
    static void Reset(ChannelStats& stats) { stats = ChannelStats{}; }

    // One pass suffices because the running update yields each channel's mean and squared
    // deviations together.
    static constexpr int kPassesPerImage = 1;

    template <typename Pixel>
    static PF_Err Gather(const HostAbort& abort, const PF_EffectWorld& image, ChannelStats& stats,
                         const BalanceKernels<Pixel>& kernels) {
        return GatherChannelStats<Pixel>(abort, image, stats, kernels.gather);
    }

    static double TotalWeight(const ChannelStats& stats) { return stats.total_weight; }

    static void BuildTransfer(const ChannelStats& source, const ChannelStats& reference,
                              BalanceTransfer& transfer) {
        transfer = BuildBalanceTransfer(source, reference);
    }
};
