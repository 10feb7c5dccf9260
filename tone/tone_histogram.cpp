/*
 * Empties a tone histogram before its range pass and bin pass: zeroed bins, an inverted luma range
 * and no weight.
 */
#include "tone/tone_histogram.h"

#include <limits>

ToneHistogram& InitToneHistogram(ToneHistogram& histogram) {
    for (ToneBin& bin : histogram.bins) bin = ToneBin{};
    // The range starts inverted (+inf, -inf), so the first recorded asinh luma replaces both ends;
    // if it stays inverted, Gather skips the bin pass.
    histogram.min_asinh_luma = std::numeric_limits<double>::infinity();
    histogram.max_asinh_luma = -std::numeric_limits<double>::infinity();
    histogram.total_weight = 0.0;
    return histogram;
}
