// The colour-balance pass and pixel loop over one row or span, built for
// each instruction set, and the choice among them.
#pragma once

#include <cstdint>

#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "host/host_api.h"
#include "pixel/instruction_set.h"
#include "pixel/kernel_set.h"

template <typename Pixel>
struct BalanceKernels {
    // The gathering pass over one row: each usable pixel into the running
    // statistics, left to right.
    void (*gather)(const Pixel* row, A_long width, ChannelStats& stats);
    // The pixel loop over a span while the transfer is active.
    void (*map)(const BalanceTransfer& transfer, const Pixel* source, Pixel* output, std::int64_t count,
                double amount);
};

using BalanceKernelSet = KernelSet<BalanceKernels>;

// One set per instruction set, each defined in a unit built for it.
extern const BalanceKernelSet kBalanceKernelsSse2;
extern const BalanceKernelSet kBalanceKernelsAvx2;
extern const BalanceKernelSet kBalanceKernelsAvx512;

// `set` must be supported by this processor.
template <typename Pixel>
const BalanceKernels<Pixel>& BalanceKernelsFor(InstructionSet set) {
    return KernelSetFor(set, kBalanceKernelsSse2, kBalanceKernelsAvx2, kBalanceKernelsAvx512).template For<Pixel>();
}
