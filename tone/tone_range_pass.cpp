#include "tone/tone_range_pass.h"

#include "pixel/statistics_walk.h"
#include "tone/reproducible_asinh.h"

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

}  // namespace

// Out of line, so that the extremes do not widen the frame of the render
// loop, which holds both histograms.
template <typename Pixel>
PF_Err GatherToneRange(const HostAbort& abort, const PF_EffectWorld& image, ToneHistogram& histogram,
                       ToneRangeRowFn<Pixel> range_of_row) {
    LumaExtremes extremes;
    const PF_Err err = WalkRows<Pixel>(abort, image, [&](const Pixel* row, A_long width) {
        range_of_row(row, width, extremes);
    });
    RecordRange(extremes, histogram);
    return err;
}

template PF_Err GatherToneRange<PF_Pixel8>(const HostAbort&, const PF_EffectWorld&, ToneHistogram&,
                                           ToneRangeRowFn<PF_Pixel8>);
template PF_Err GatherToneRange<PF_Pixel16>(const HostAbort&, const PF_EffectWorld&, ToneHistogram&,
                                            ToneRangeRowFn<PF_Pixel16>);
template PF_Err GatherToneRange<PF_PixelFloat>(const HostAbort&, const PF_EffectWorld&, ToneHistogram&,
                                               ToneRangeRowFn<PF_PixelFloat>);
