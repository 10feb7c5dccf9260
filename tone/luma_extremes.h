// The darkest and the brightest luma of the usable pixels a range pass has
// met so far, each the first met of equal values, as the pass's strict
// comparisons keep them.
#pragma once

#include <limits>

struct LumaExtremes {
    double darkest = std::numeric_limits<double>::infinity();     // before any pixel
    double brightest = -std::numeric_limits<double>::infinity();  // before any pixel
};
