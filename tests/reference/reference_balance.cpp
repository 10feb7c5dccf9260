/*
 * Gathers per-channel weighted mean and squared-deviation statistics from an image's usable pixels
 * in one pass, and maps a straight colour by a per-channel linear transfer. BalanceMatching hands
 * these to the shared RenderFrame loop, which gathers source and reference, builds the transfer
 * and maps each pixel.
 */
#include "tests/reference/reference_balance.h"

#include "tests/reference/reference_render_loop.h"

namespace reference {
namespace {

// One pass per image is enough, since AddWeightedColor updates the statistics incrementally.
struct BalanceMatching {
    using Statistics = ChannelStats;
    using Transfer = BalanceTransfer;

    static void Reset(ChannelStats& stats) { stats = ChannelStats{}; }

    template <typename Pixel>
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
        return GatherChannelStats<Pixel>(in_data, image, stats);
    }

    static double TotalWeight(const ChannelStats& stats) { return stats.total_weight; }

    static void BuildTransfer(const ChannelStats& source, const ChannelStats& reference,
                              BalanceTransfer& transfer) {
        transfer = BuildBalanceTransfer(source, reference);
    }

    static void Map(const BalanceTransfer& transfer, const StraightColor& color, StraightColor& mapped) {
        mapped = reference::ApplyBalanceTransfer(transfer, color);
    }
};

}  // namespace

// Weighted running update: the mean moves by delta / new_total and sq_dev grows by the distance
// from the new mean times the old-mean delta. From total 1, mean 0, sq_dev 0, adding 2 with weight
// 1 gives total 2, mean 1, sq_dev 2.
void AddWeightedColor(ChannelStats& stats, const StraightColor& color, double weight) {
    const double new_total = stats.total_weight + weight;
    const double values[3] = {color.red, color.green, color.blue};
    for (int c = 0; c < 3; ++c) {
        const double x = values[c];
        const double delta = (x - stats.mean[c]) * weight;
        const double new_mean = stats.mean[c] + delta / new_total;
        const double new_sq_dev = stats.sq_dev[c] + (x - new_mean) * delta;
        stats.mean[c] = new_mean;
        stats.sq_dev[c] = new_sq_dev;
    }
    // Set after the loop, since every channel divides by the same new total.
    stats.total_weight = new_total;
}

template <typename Pixel>
PF_Err GatherChannelStats(const PF_InData& in_data, const PF_EffectWorld& image, ChannelStats& stats) {
    return WalkUsablePixels<Pixel>(in_data, image, [&stats](const StraightColor& color, double weight) {
        reference::AddWeightedColor(stats, color, weight);
    });
}

// Centres on the source mean, scales by the gain and recentres on the reference mean, unclamped;
// integer depths clamp only when the result is stored.
StraightColor ApplyBalanceTransfer(const BalanceTransfer& transfer, const StraightColor& color) {
    return StraightColor{
        (color.red - transfer.source_mean[0]) * transfer.gain[0] + transfer.reference_mean[0],
        (color.green - transfer.source_mean[1]) * transfer.gain[1] + transfer.reference_mean[1],
        (color.blue - transfer.source_mean[2]) * transfer.gain[2] + transfer.reference_mean[2],
    };
}

template <typename Pixel>
PF_Err RenderBalanceMatch(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                          PF_EffectWorld* output, double amount) {
    return RenderFrame<Pixel, BalanceMatching>(in_data, source, reference, output, amount);
}

// Explicit instantiations, so callers that see only the header can link these templates.
#define INSTANTIATE_REFERENCE_BALANCE(Pixel)                                                                \
    template PF_Err GatherChannelStats<Pixel>(const PF_InData&, const PF_EffectWorld&, ChannelStats&);     \
    template PF_Err RenderBalanceMatch<Pixel>(const PF_InData*, const PF_EffectWorld*, const PF_EffectWorld*, \
                                              PF_EffectWorld*, double);

INSTANTIATE_REFERENCE_BALANCE(PF_Pixel8)
INSTANTIATE_REFERENCE_BALANCE(PF_Pixel16)
INSTANTIATE_REFERENCE_BALANCE(PF_PixelFloat)

}  // namespace reference
