// The colour-balance measurement of one image: per straight colour channel,
// the alpha-weighted mean and sum of squared deviations, gathered in a
// single pass. The running update, the pass's row kernel, built once per
// instruction set, and the frame's walk over the rows, which calls it.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/lanes.h"
#include "pixel/statistics_walk.h"
#include "pixel/straight_color.h"
#include "pixel/unpremultiply_lanes.h"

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

// The gathering pass over one row: each usable pixel into the running
// statistics, left to right.
template <typename Pixel>
using ChannelGatherRowFn = void (*)(const Pixel* row, A_long width, ChannelStats& stats);

// Conversions kWidth pixels at a time, then the running update pixel by
// pixel: each waits for the one before it.
template <typename L, typename Pixel>
[[gnu::flatten]] void GatherChannelRow(const Pixel* row, A_long width, ChannelStats& stats) {
    ChannelStats running = stats;  // in registers along the chain
    ForEachUsableGroup<L>(row, width, [&running](const UnpremultipliedLanes<L>& lanes, std::int64_t) {
        double red[L::kWidth], green[L::kWidth], blue[L::kWidth], weight[L::kWidth];
        StoreLanes<L>(red, lanes.red);
        StoreLanes<L>(green, lanes.green);
        StoreLanes<L>(blue, lanes.blue);
        StoreLanes<L>(weight, lanes.weight);
        for (unsigned usable = MaskBits<L>(lanes.usable); usable != 0; usable &= usable - 1) {
            const int i = __builtin_ctz(usable);
            AddWeightedColor(running, {red[i], green[i], blue[i]}, weight[i]);
        }
    });
    stats = running;
}

// Adds every usable pixel of the whole image, rows top to bottom and pixels
// left to right with `gather_row`, to `stats`, which is never reset here.
// Polls abort every 32 rows and returns its code unchanged; after an abort
// the statistics hold what the rows before it gave. An image without data is
// not walked and abort is not polled.
template <typename Pixel>
PF_Err GatherChannelStats(const HostAbort& abort, const PF_EffectWorld& image, ChannelStats& stats,
                          ChannelGatherRowFn<Pixel> gather_row) {
    return WalkRows<Pixel>(abort, image, [&](const Pixel* row, A_long width) { gather_row(row, width, stats); });
}
