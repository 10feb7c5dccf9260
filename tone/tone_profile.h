// One image's tone profile, condensed from its histogram: three luma anchors
// at percentiles of the alpha weight, and a colour cast and confidence for
// each of three tonal bands (shadows, mid tones, highlights), band i paired
// with anchor i.
#pragma once

#include "tone/tone_histogram.h"

// Two anchors closer than this are one tone: no position between them is
// computed, and no slope is taken across them.
constexpr double kMinToneAnchorSpan = 1e-8;

struct ToneProfile {
    double anchor[3];      // linear luma at the 5th, 50th and 95th percentile of the weight
    double cast[3][3];     // per band: red, green, blue mean of channel / luma - 1 on near-neutral pixels
    double confidence[3];  // per band, 0..1
};

// Overwrites `profile` from `histogram`; a histogram without weight gives all zeros.
ToneProfile& BuildToneProfile(ToneProfile& profile, const ToneHistogram& histogram);

// Measures the band between two fractions of the histogram's total weight,
// splitting the bins that straddle a border by their weight. `cast` arrives
// as zeros and leaves as the band's mean cast.
void AccumulateToneBand(const ToneHistogram& histogram, double lower_fraction, double upper_fraction,
                        double (&cast)[3], double& confidence);
