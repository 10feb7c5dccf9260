#include "tone/tone_transfer.h"

#include <algorithm>
#include <cmath>

namespace {

// A steeper map would tear the tones apart, a flatter one would crush them;
// within these limits the outer anchors may stay apart.
constexpr double kMinToneSlope = 0.25;
constexpr double kMaxToneSlope = 4.0;

// Added to both lumas of the chroma scale so that near black the ratio of
// two tiny lumas cannot blow the chroma up.
constexpr double kChromaScaleLumaOffset = 0.05;
constexpr double kMinChromaScale = 0.5;
constexpr double kMaxChromaScale = 2.0;

double Limit(double value, double low, double high) {
    if (value > high) return high;
    if (value < low) return low;
    return value;
}

double TransferChannel(double channel, double luma, double new_luma, double chroma_scale, double exchange,
                       double source_cast, double reference_cast) {
    return (new_luma * reference_cast - (chroma_scale * luma) * source_cast) * exchange +
           ((channel - luma) * chroma_scale + new_luma);
}

}  // namespace

void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred) {
    const ToneProfile& source = profiles.source;
    const ToneProfile& reference = profiles.reference;

    // Rec. 709 luma of straight, linear values, the first two products added first.
    const double luma = (0.2126 * color.red + 0.7152 * color.green) + 0.0722 * color.blue;

    // Two linear pieces meeting at the medians; one half chosen for both profiles.
    const int lower = source.anchor[1] >= luma ? 0 : 1;
    const int upper = lower + 1;
    const double source_span = source.anchor[upper] - source.anchor[lower];
    const double reference_span = reference.anchor[upper] - reference.anchor[lower];
    double slope = 1.0;
    if (source_span > kMinToneAnchorSpan) {
        slope = Limit(reference_span / source_span, kMinToneSlope, kMaxToneSlope);
    }
    const double new_luma = (luma - source.anchor[1]) * slope + reference.anchor[1];

    double source_cast[3];
    double source_confidence;
    LookupToneBand(source, luma, source_cast, source_confidence);
    double reference_cast[3];
    double reference_confidence;
    LookupToneBand(reference, new_luma, reference_cast, reference_confidence);
    // The casts move only as far as the less certain of the two allows.
    const double exchange = std::min(reference_confidence, source_confidence);

    const double chroma_scale = Limit((std::fabs(new_luma) + kChromaScaleLumaOffset) /
                                          (std::fabs(luma) + kChromaScaleLumaOffset),
                                      kMinChromaScale, kMaxChromaScale);

    transferred.red = TransferChannel(color.red, luma, new_luma, chroma_scale, exchange, source_cast[0],
                                      reference_cast[0]);
    transferred.green = TransferChannel(color.green, luma, new_luma, chroma_scale, exchange, source_cast[1],
                                        reference_cast[1]);
    transferred.blue = TransferChannel(color.blue, luma, new_luma, chroma_scale, exchange, source_cast[2],
                                       reference_cast[2]);
}
