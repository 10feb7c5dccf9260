// The per-channel transfer that moves a source's channel means and spreads
// to a reference's, its mapping of straight colours, and the pixel loop's row
// kernel that applies it to a span, built once per instruction set.
#pragma once

#include <cstdint>

#include "balance/channel_stats.h"
#include "pixel/lanes.h"
#include "pixel/map_span_lanes.h"
#include "pixel/straight_color.h"

// Each channel c maps to (c - source_mean) * gain + reference_mean. The
// defaults (means 0, gains 1) are the identity.
struct BalanceTransfer {
    double source_mean[3];
    double reference_mean[3];
    double gain[3];
};

// A source channel whose variance is not above this is flat: its spread is
// rounding noise, so it keeps gain 1 and only its mean is moved.
constexpr double kFlatChannelVariance = 1e-12;

// Limits how far a narrow source channel is stretched towards a wide
// reference, so that its noise is not blown up without bound.
constexpr double kMaxBalanceGain = 16.0;

// The defaults when either image has counted no weight; otherwise each
// channel's means, and gain = sqrt(reference variance / source variance),
// at most kMaxBalanceGain.
BalanceTransfer BuildBalanceTransfer(const ChannelStats& source, const ChannelStats& reference);

// The colour mapping of kWidth colours at once, each channel subtraction,
// multiplication, addition. Unclamped and untested for finiteness; the render
// loop blends, premultiplies and stores the result.
template <typename L>
ColorLanes<L> ApplyBalanceTransferLanes(const BalanceTransfer& transfer, const ColorLanes<L>& color) {
    return {
        (color.red - transfer.source_mean[0]) * transfer.gain[0] + transfer.reference_mean[0],
        (color.green - transfer.source_mean[1]) * transfer.gain[1] + transfer.reference_mean[1],
        (color.blue - transfer.source_mean[2]) * transfer.gain[2] + transfer.reference_mean[2],
    };
}

inline StraightColor ApplyBalanceTransfer(const BalanceTransfer& transfer, const StraightColor& color) {
    const ColorLanes<LaneTypes<1>> mapped =
        ApplyBalanceTransferLanes<LaneTypes<1>>(transfer, {color.red, color.green, color.blue});
    return {mapped.red, mapped.green, mapped.blue};
}

// The pixel loop over a span while the transfer is active. The transfer is
// copied first: the output's bytes could alias it, and would make every use
// of it a fresh load.
template <typename L, typename Pixel>
[[gnu::flatten]] void BalanceMapRow(const BalanceTransfer& transfer, const Pixel* source, Pixel* output,
                                    std::int64_t count, double amount) {
    const BalanceTransfer local_transfer = transfer;
    MapSpan<L>(source, output, count,
               [&local_transfer](const ColorLanes<L>& color) {
                   return ApplyBalanceTransferLanes<L>(local_transfer, color);
               },
               amount);
}
