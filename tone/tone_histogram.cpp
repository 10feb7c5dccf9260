#include "tone/tone_histogram.h"

#include <limits>

#include "pixel/statistics_walk.h"
#include "tone/luma_extremes.h"
#include "tone/reproducible_asinh.h"
#include "tone/tone_bin_locator.h"
#include "tone/tone_kernels.h"

namespace {

// ReproducibleAsinh is non-decreasing, so the smallest asinh luma of the
// pixels is the asinh of their smallest luma, and the largest that of the
// largest: recording them once is recording them pixel by pixel. It is the
// same double, too: of equal asinh lumas the comparisons keep the first,
// and equal doubles have equal bits except +-0, which only a luma of +-0
// has; the extremes keep the first of those as the comparisons would.
void RecordRange(const LumaExtremes& extremes, ToneHistogram& histogram) {
    if (!(extremes.darkest <= extremes.brightest)) return;  // no usable pixel met
    const double darkest = ReproducibleAsinh(extremes.darkest);
    const double brightest = ReproducibleAsinh(extremes.brightest);
    if (darkest < histogram.min_asinh_luma) histogram.min_asinh_luma = darkest;
    if (brightest > histogram.max_asinh_luma) histogram.max_asinh_luma = brightest;
}

template <typename Pixel>
PF_Err GatherRange(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                   InstructionSet instruction_set) {
    const ToneKernels<Pixel>& kernels = ToneKernelsFor<Pixel>(instruction_set);
    LumaExtremes extremes;
    const PF_Err err = WalkRows<Pixel>(in_data, image, [&](const Pixel* row, A_long width) {
        kernels.range(row, width, extremes);
    });
    // After an abort too: the histogram holds what the rows before it gave.
    RecordRange(extremes, histogram);
    return err;
}

template <typename Pixel>
PF_Err GatherBins(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                  InstructionSet instruction_set) {
    const ToneKernels<Pixel>& kernels = ToneKernelsFor<Pixel>(instruction_set);
    ToneBinLocator locator;
    BuildToneBinLocator(histogram.min_asinh_luma, histogram.max_asinh_luma, locator);
    double total_weight = histogram.total_weight;
    const PF_Err err = WalkRows<Pixel>(in_data, image, [&](const Pixel* row, A_long width) {
        kernels.bins(row, width, locator, histogram, total_weight);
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
