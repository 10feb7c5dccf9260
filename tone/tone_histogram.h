// One image's tone measurement: alpha-weighted bins over the image's own
// range of asinh-compressed luma, with the colour casts of its near-neutral
// pixels. Filled by two passes over the image: the range pass
// (tone_range_pass.h) records the smallest and largest asinh luma, then the
// bin pass (tone_bin_pass.h) places every usable pixel by that range.
#pragma once

#include <cstddef>


constexpr std::size_t kToneBinCount = 2048;

struct ToneBin {
    double weight;         // sum of alpha
    double luma_sum;       // sum of alpha * linear luma
    double chroma_weight;  // sum of the near-neutral chroma weights
    double cast_sum[3];    // red, green, blue: sums of chroma weight * (channel / luma - 1)
};

// A plain value of fixed size with no storage of its own, so that a render
// call can keep two of them in its automatic storage.
struct ToneHistogram {
    ToneBin bins[kToneBinCount];  // bin 0 holds the darkest pixels
    double min_asinh_luma;
    double max_asinh_luma;
    double total_weight;
};
static_assert(sizeof(ToneHistogram) == (kToneBinCount * 6 + 3) * sizeof(double), "no padding, no pointers");

// Empty bins, an empty range (+inf, -inf) and no weight.
ToneHistogram& InitToneHistogram(ToneHistogram& histogram);
