#include "tone/tone_histogram.h"

#include <algorithm>
#include <limits>

#include "pixel/statistics_walk.h"
#include "pixel/straight_color.h"
#include "tone/reproducible_asinh.h"

namespace {

// Bins 0 to 2046 each take 1/2047 of the range; only the top of the range
// reaches the last bin.
constexpr double kTopBinIndex = 2047.0;

// Near black, channel / luma says nothing about colour: such pixels add no cast.
constexpr double kMinChromaLuma = 1e-6;

// Saturation at which a pixel stops counting as near-neutral; below it the
// chroma weight falls off with the square of the distance from this limit.
constexpr double kNeutralSaturationLimit = 0.45;

// Rec. 709 luma of straight, linear values. Both passes use this one
// expression, so every pixel of the bin pass lies in the recorded range.
double ToneLuma(const StraightColor& color) {
    return (0.7152 * color.green + 0.2126 * color.red) + 0.0722 * color.blue;
}

void AddToRange(ToneHistogram& histogram, const StraightColor& color) {
    const double asinh_luma = ReproducibleAsinh(ToneLuma(color));
    if (asinh_luma < histogram.min_asinh_luma) histogram.min_asinh_luma = asinh_luma;
    if (asinh_luma > histogram.max_asinh_luma) histogram.max_asinh_luma = asinh_luma;
}

std::size_t BinIndex(const ToneHistogram& histogram, double luma) {
    double position = 0.0;
    // A flat image, or no range recorded: everything goes to bin 0.
    if (histogram.max_asinh_luma > histogram.min_asinh_luma) {
        position = (ReproducibleAsinh(luma) - histogram.min_asinh_luma) /
                   (histogram.max_asinh_luma - histogram.min_asinh_luma);
    }
    // Pixels outside a range recorded from another image land in the end bins.
    const double scaled = position * kTopBinIndex;
    const double clamped = scaled > kTopBinIndex ? kTopBinIndex : (scaled > 0.0 ? scaled : 0.0);
    return static_cast<std::size_t>(clamped);
}

void AddToBin(ToneHistogram& histogram, const StraightColor& color, double alpha) {
    const double luma = ToneLuma(color);
    ToneBin& bin = histogram.bins[BinIndex(histogram, luma)];
    bin.weight += alpha;
    bin.luma_sum += alpha * luma;
    histogram.total_weight += alpha;

    const double brightest = std::max({color.red, color.green, color.blue});
    const double darkest = std::min({color.red, color.green, color.blue});
    if (darkest < 0.0 || luma <= kMinChromaLuma || brightest <= kMinChromaLuma) return;

    const double saturation = (brightest - darkest) / brightest;
    double falloff = 1.0 - saturation / kNeutralSaturationLimit;
    if (!(falloff > 0.0)) falloff = 0.0;
    const double chroma_weight = (falloff * alpha) * falloff;
    bin.chroma_weight += chroma_weight;
    bin.cast_sum[0] += (color.red / luma - 1.0) * chroma_weight;
    bin.cast_sum[1] += (color.green / luma - 1.0) * chroma_weight;
    bin.cast_sum[2] += (color.blue / luma - 1.0) * chroma_weight;
}

}  // namespace

ToneHistogram& InitToneHistogram(ToneHistogram& histogram) {
    for (ToneBin& bin : histogram.bins) bin = ToneBin{};
    histogram.min_asinh_luma = std::numeric_limits<double>::infinity();
    histogram.max_asinh_luma = -std::numeric_limits<double>::infinity();
    histogram.total_weight = 0.0;
    return histogram;
}

template <typename Pixel>
PF_Err GatherToneStats(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                       bool range_pass) {
    if (range_pass) {
        return WalkUsablePixels<Pixel>(in_data, image, [&](const StraightColor& color, double) {
            AddToRange(histogram, color);
        });
    }
    return WalkUsablePixels<Pixel>(in_data, image, [&](const StraightColor& color, double alpha) {
        AddToBin(histogram, color, alpha);
    });
}

template PF_Err GatherToneStats<PF_Pixel8>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool);
template PF_Err GatherToneStats<PF_Pixel16>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool);
template PF_Err GatherToneStats<PF_PixelFloat>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool);

PF_Err GatherToneStats8(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                        bool range_pass) {
    return GatherToneStats<PF_Pixel8>(in_data, image, histogram, range_pass);
}

PF_Err GatherToneStats16(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                         bool range_pass) {
    return GatherToneStats<PF_Pixel16>(in_data, image, histogram, range_pass);
}

PF_Err GatherToneStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                            bool range_pass) {
    return GatherToneStats<PF_PixelFloat>(in_data, image, histogram, range_pass);
}
