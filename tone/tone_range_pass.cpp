#include "tone/tone_range_pass.h"

#include "tone/reproducible_asinh.h"

// ReproducibleAsinh is non-decreasing, so the smallest asinh luma of the
// pixels is the asinh of their smallest luma, and the largest that of the
// largest: recording them once is recording them pixel by pixel. It is the
// same double, too: of equal asinh lumas the comparisons keep the first,
// and equal doubles have equal bits except +-0, which only a luma of +-0
// has; the extremes keep the first of those as the comparisons would.
void RecordToneRange(const LumaExtremes& extremes, ToneHistogram& histogram) {
    if (!(extremes.darkest <= extremes.brightest)) return;  // no usable pixel met
    const double darkest = ReproducibleAsinh(extremes.darkest);
    const double brightest = ReproducibleAsinh(extremes.brightest);
    if (darkest < histogram.min_asinh_luma) histogram.min_asinh_luma = darkest;
    if (brightest > histogram.max_asinh_luma) histogram.max_asinh_luma = brightest;
}
