#include "tone/tone_histogram.h"

#include <limits>

#include "pixel/pixel_kernels.h"
#include "pixel/statistics_walk.h"
#include "tone/reproducible_asinh.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_kernels.h"

namespace {

// The smallest and largest luma of the pixels met so far, each the first
// met of equal values, as the range pass's strict comparisons keep them.
class LumaExtremes {
public:
    void Add(double luma) {
        if (luma < darkest_) darkest_ = luma;
        if (luma > brightest_) brightest_ = luma;
    }

    // ReproducibleAsinh is non-decreasing, so the smallest asinh luma of the
    // pixels is the asinh of their smallest luma, and the largest that of
    // the largest: recording it once is recording it pixel by pixel. It is
    // also the same double: lumas whose asinh lumas are equal have equal
    // asinh bits, except +-0, which only lumas of +-0 have; and of those the
    // first met is kept here as the per-pixel comparisons would keep it.
    void RecordInto(ToneHistogram& histogram) const {
        if (!(darkest_ <= brightest_)) return;  // no pixel met
        const double darkest = ReproducibleAsinh(darkest_);
        const double brightest = ReproducibleAsinh(brightest_);
        if (darkest < histogram.min_asinh_luma) histogram.min_asinh_luma = darkest;
        if (brightest > histogram.max_asinh_luma) histogram.max_asinh_luma = brightest;
    }

private:
    // Usable pixels have finite lumas, so the first one replaces both.
    double darkest_ = std::numeric_limits<double>::infinity();
    double brightest_ = -std::numeric_limits<double>::infinity();
};

template <typename Pixel>
PF_Err GatherRange(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                   InstructionSet instruction_set) {
    const ToneKernels& kernels = ToneKernelsFor(instruction_set);
    LumaExtremes extremes;
    double luma[kBlockPixels];
    const PF_Err err = WalkUsableBlocks<Pixel>(in_data, image, PixelKernelsFor<Pixel>(instruction_set).unpremultiply,
                                               [&](const ColorBlock& block) {
                                                   kernels.lumas(block, luma);
                                                   for (int i = 0; i < block.count; ++i) {
                                                       if (block.usable[i]) extremes.Add(luma[i]);
                                                   }
                                               });
    // After an abort too: the histogram holds what the rows before it gave.
    extremes.RecordInto(histogram);
    return err;
}

template <typename Pixel>
PF_Err GatherBins(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                  InstructionSet instruction_set) {
    const ToneKernels& kernels = ToneKernelsFor(instruction_set);
    ToneBinLocator locator;
    BuildToneBinLocator(histogram.min_asinh_luma, histogram.max_asinh_luma, locator);
    ToneBinTerms terms;
    // Each sum grows pixel by pixel in the order the pixels are met.
    double total_weight = histogram.total_weight;
    const PF_Err err = WalkUsableBlocks<Pixel>(
        in_data, image, PixelKernelsFor<Pixel>(instruction_set).unpremultiply, [&](const ColorBlock& block) {
            kernels.bin_terms(block, locator, terms);
            for (int i = 0; i < block.count; ++i) {
                if (!block.usable[i]) continue;
                ToneBin& bin = histogram.bins[LocateToneBin(locator, terms.luma[i], terms.cell[i])];
                bin.weight += block.weight[i];
                bin.luma_sum += terms.weighted_luma[i];
                total_weight += block.weight[i];
                if (!terms.near_neutral[i]) continue;
                bin.chroma_weight += terms.chroma_weight[i];
                bin.cast_sum[0] += terms.cast[0][i];
                bin.cast_sum[1] += terms.cast[1][i];
                bin.cast_sum[2] += terms.cast[2][i];
            }
        });
    histogram.total_weight = total_weight;
    return err;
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
                       bool range_pass, InstructionSet instruction_set) {
    if (range_pass) return GatherRange<Pixel>(in_data, image, histogram, instruction_set);
    return GatherBins<Pixel>(in_data, image, histogram, instruction_set);
}

template PF_Err GatherToneStats<PF_Pixel8>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool,
                                           InstructionSet);
template PF_Err GatherToneStats<PF_Pixel16>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool,
                                            InstructionSet);
template PF_Err GatherToneStats<PF_PixelFloat>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool,
                                               InstructionSet);

PF_Err GatherToneStats8(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                        bool range_pass) {
    return GatherToneStats<PF_Pixel8>(in_data, image, histogram, range_pass, WidestSupportedInstructionSet());
}

PF_Err GatherToneStats16(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                         bool range_pass) {
    return GatherToneStats<PF_Pixel16>(in_data, image, histogram, range_pass, WidestSupportedInstructionSet());
}

PF_Err GatherToneStatsFloat(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                            bool range_pass) {
    return GatherToneStats<PF_PixelFloat>(in_data, image, histogram, range_pass, WidestSupportedInstructionSet());
}
