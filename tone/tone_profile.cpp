#include "tone/tone_profile.h"

namespace {

// The anchors leave out the darkest and brightest 5 % of the weight, so that
// a few stray pixels do not pull the tone map.
constexpr double kAnchorPercentiles[3] = {0.05, 0.5, 0.95};

// Band borders as fractions of the weight: the darkest fifth, the middle
// three fifths and the brightest fifth.
constexpr double kBandBorders[4] = {0.0, 0.2, 0.8, 1.0};

// A band whose near-neutral chroma weight reaches this share of its weight
// has enough neutral pixels for its cast to be trusted fully.
constexpr double kFullConfidenceChromaShare = 0.08;

// Mean luma of the first non-empty bin at which the cumulative weight reaches
// `percentile` of the total (inclusive), or 0 if none does.
double PercentileAnchor(const ToneHistogram& histogram, double percentile) {
    double running_weight = 0.0;
    for (const ToneBin& bin : histogram.bins) {
        running_weight += bin.weight;
        if (bin.weight > 0.0 && running_weight >= percentile * histogram.total_weight) {
            return bin.luma_sum / bin.weight;
        }
    }
    return 0.0;
}

}  // namespace

ToneProfile& BuildToneProfile(ToneProfile& profile, const ToneHistogram& histogram) {
    profile = ToneProfile{};
    for (int i = 0; i < 3; ++i) profile.anchor[i] = PercentileAnchor(histogram, kAnchorPercentiles[i]);
    for (int band = 0; band < 3; ++band) {
        AccumulateToneBand(histogram, kBandBorders[band], kBandBorders[band + 1], profile.cast[band],
                           profile.confidence[band]);
    }
    return profile;
}

void AccumulateToneBand(const ToneHistogram& histogram, double lower_fraction, double upper_fraction,
                        double (&cast)[3], double& confidence) {
    double running_weight = 0.0;
    double band_weight = 0.0;
    double band_chroma_weight = 0.0;
    for (const ToneBin& bin : histogram.bins) {
        const double before = running_weight;
        running_weight += bin.weight;
        const double after = running_weight;
        if (!(bin.weight > 0.0)) continue;
        const double band_lower = lower_fraction * histogram.total_weight;
        const double band_upper = upper_fraction * histogram.total_weight;
        const double lower_end = band_lower > before ? band_lower : before;
        const double upper_end = band_upper < after ? band_upper : after;
        const double overlap = upper_end - lower_end;
        const double share = (overlap > 0.0 ? overlap : 0.0) / bin.weight;
        band_weight += share * bin.weight;
        band_chroma_weight += share * bin.chroma_weight;
        for (int c = 0; c < 3; ++c) cast[c] += share * bin.cast_sum[c];
    }

    confidence = 0.0;
    if (band_weight > 0.0) {
        confidence = band_chroma_weight / (band_weight * kFullConfidenceChromaShare);
        if (confidence > 1.0) confidence = 1.0;
    }
    if (band_chroma_weight > 0.0) {
        for (int c = 0; c < 3; ++c) cast[c] /= band_chroma_weight;
    }
}
