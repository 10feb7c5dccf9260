/*
 * Measures each image's tone in two passes over its usable pixels: first the range of asinh luma,
 * then bins over that range summing weight, luma and the cast of near-neutral pixels. ToneMatching
 * plugs this into RenderFrame, running the range pass before the bin pass on one histogram, since
 * bin indices depend on the final range. TransferTone remaps luma between the two profiles'
 * anchors, rescales chroma and exchanges cast.
 */
#include "tests/reference/reference_tone.h"

#include <algorithm>
#include <cmath>

#include "tests/reference/reference_render_loop.h"
#include "tone/reproducible_asinh.h"

namespace reference {
namespace {

constexpr double kTopBinIndex = 2047.0;
constexpr double kMinChromaLuma = 1e-6;
constexpr double kNeutralSaturationLimit = 0.45;
constexpr double kMinToneSlope = 0.25;
constexpr double kMaxToneSlope = 4.0;
constexpr double kChromaScaleLumaOffset = 0.05;
constexpr double kMinChromaScale = 0.5;
constexpr double kMaxChromaScale = 2.0;

double ToneLuma(const StraightColor& color) {
    return (0.7152 * color.green + 0.2126 * color.red) + 0.0722 * color.blue;
}

// Only widens the range; NaN would fail both tests and leave it unchanged.
void AddToRange(ToneHistogram& histogram, const StraightColor& color) {
    const double asinh_luma = ReproducibleAsinh(ToneLuma(color));
    if (asinh_luma < histogram.min_asinh_luma) histogram.min_asinh_luma = asinh_luma;
    if (asinh_luma > histogram.max_asinh_luma) histogram.max_asinh_luma = asinh_luma;
}

// Maps asinh luma linearly across the range to 0..2047 and truncates: with range 0..1, asinh luma
// 0.5 gives 1023.5, bin 1023. An empty range puts every pixel in bin 0, and the clamp keeps
// out-of-range and NaN positions inside 0..2047 before the unsigned cast.
std::size_t BinIndex(const ToneHistogram& histogram, double luma) {
    double position = 0.0;
    if (histogram.max_asinh_luma > histogram.min_asinh_luma) {
        position = (ReproducibleAsinh(luma) - histogram.min_asinh_luma) /
                   (histogram.max_asinh_luma - histogram.min_asinh_luma);
    }
    const double scaled = position * kTopBinIndex;
    const double clamped = scaled > kTopBinIndex ? kTopBinIndex : (scaled > 0.0 ? scaled : 0.0);
    return static_cast<std::size_t>(clamped);
}

// Every usable pixel adds its alpha to its bin and the total; only pixels with no negative
// channel, and with luma and brightest channel above 1e-6, add cast.
void AddToBin(ToneHistogram& histogram, const StraightColor& color, double alpha) {
    const double luma = ToneLuma(color);
    ToneBin& bin = histogram.bins[BinIndex(histogram, luma)];
    bin.weight += alpha;
    bin.luma_sum += alpha * luma;
    histogram.total_weight += alpha;

    const double brightest = std::max({color.red, color.green, color.blue});
    const double darkest = std::min({color.red, color.green, color.blue});
    if (darkest < 0.0 || luma <= kMinChromaLuma || brightest <= kMinChromaLuma) return;

    // Saturation is 0..1 here and falloff reaches 0 at 0.45. For (0.6, 0.5, 0.4) saturation is
    // 1/3, falloff about 0.26, and chroma weight alpha times falloff squared, about 0.067 alpha.
    const double saturation = (brightest - darkest) / brightest;
    double falloff = 1.0 - saturation / kNeutralSaturationLimit;
    if (!(falloff > 0.0)) falloff = 0.0;
    const double chroma_weight = (falloff * alpha) * falloff;
    bin.chroma_weight += chroma_weight;
    // Each cast is the channel's ratio to luma less 1, so a grey adds close to 0.
    bin.cast_sum[0] += (color.red / luma - 1.0) * chroma_weight;
    bin.cast_sum[1] += (color.green / luma - 1.0) * chroma_weight;
    bin.cast_sum[2] += (color.blue / luma - 1.0) * chroma_weight;
}

// NaN passes through unchanged, as it fails both comparisons.
double Limit(double value, double low, double high) {
    if (value > high) return high;
    if (value < low) return low;
    return value;
}

// Keeps the channel's offset from luma, scaled by chroma_scale, around new_luma, then adds
// exchange times the reference cast at new_luma less the source cast times chroma_scale times
// luma; with exchange 0 only the luma shift and chroma scale remain.
double TransferChannel(double channel, double luma, double new_luma, double chroma_scale, double exchange,
                       double source_cast, double reference_cast) {
    return (new_luma * reference_cast - (chroma_scale * luma) * source_cast) * exchange +
           ((channel - luma) * chroma_scale + new_luma);
}

struct ToneMatching {
    using Statistics = ToneHistogram;
    using Transfer = ToneProfilePair;

    static void Reset(ToneHistogram& histogram) { InitToneHistogram(histogram); }

    template <typename Pixel>
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram) {
        // The range pass runs first, and its error stops the bin pass.
        if (const PF_Err err = GatherToneStats<Pixel>(in_data, image, histogram, true)) return err;
        return GatherToneStats<Pixel>(in_data, image, histogram, false);
    }

    static double TotalWeight(const ToneHistogram& histogram) { return histogram.total_weight; }

    static void BuildTransfer(const ToneHistogram& source, const ToneHistogram& reference,
                              ToneProfilePair& profiles) {
        BuildToneProfile(profiles.source, source);
        BuildToneProfile(profiles.reference, reference);
    }

    static void Map(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred) {
        reference::TransferTone(profiles, color, transferred);
    }
};

}  // namespace

template <typename Pixel>
PF_Err GatherToneStats(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                       bool range_pass) {
    if (range_pass) {
        return WalkUsablePixels<Pixel>(in_data, image, [&](const StraightColor& color, double) {
            AddToRange(histogram, color);
        });
    }
    return WalkUsablePixels<Pixel>(in_data, image, [&](const StraightColor& color, double alpha) {
        AddToBin(histogram, color, alpha);
    });
}

// Three anchors make two bands: luma at or below anchor 1 uses band 0..1, above it 1..2.
// Confidence and cast are interpolated with the position clamped to 0..1, so luma past the anchors
// takes end values; a band no wider than kMinToneAnchorSpan uses its midpoint. Anchors 0.1, 0.4,
// 0.8 and luma 0.6 give band 1..2 at position 0.5.
void LookupToneBand(const ToneProfile& profile, double luma, double (&cast)[3], double& confidence) {
    const int lower = profile.anchor[1] >= luma ? 0 : 1;
    const int upper = lower + 1;
    const double span = profile.anchor[upper] - profile.anchor[lower];
    double position = 0.5;
    if (span > kMinToneAnchorSpan) {
        position = (luma - profile.anchor[lower]) / span;
        if (position > 1.0) {
            position = 1.0;
        } else if (position < 0.0) {
            position = 0.0;
        }
    }
    confidence = (profile.confidence[upper] - profile.confidence[lower]) * position + profile.confidence[lower];
    for (int c = 0; c < 3; ++c) {
        cast[c] = (profile.cast[upper][c] - profile.cast[lower][c]) * position + profile.cast[lower][c];
    }
}

void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred) {
    const ToneProfile& source = profiles.source;
    const ToneProfile& reference = profiles.reference;
    const double luma = (0.2126 * color.red + 0.7152 * color.green) + 0.0722 * color.blue;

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
    reference::LookupToneBand(source, luma, source_cast, source_confidence);
    double reference_cast[3];
    double reference_confidence;
    reference::LookupToneBand(reference, new_luma, reference_cast, reference_confidence);
    // The cast is exchanged only as strongly as the less confident profile allows.
    const double exchange = std::min(reference_confidence, source_confidence);

    // For luma 0.6 to 0.75 the scale is 0.8 / 0.65, about 1.23; the offset keeps luma near zero
    // from inflating the ratio, and the limit holds it to 0.5..2.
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

template <typename Pixel>
PF_Err RenderToneMatch(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                       PF_EffectWorld* output, double amount) {
    return RenderFrame<Pixel, ToneMatching>(in_data, source, reference, output, amount);
}

// Explicit instantiations of the three depths, for callers that see only the header.
#define INSTANTIATE_REFERENCE_TONE(Pixel)                                                                   \
    template PF_Err GatherToneStats<Pixel>(const PF_InData&, const PF_EffectWorld&, ToneHistogram&, bool); \
    template PF_Err RenderToneMatch<Pixel>(const PF_InData*, const PF_EffectWorld*, const PF_EffectWorld*, \
                                           PF_EffectWorld*, double);

INSTANTIATE_REFERENCE_TONE(PF_Pixel8)
INSTANTIATE_REFERENCE_TONE(PF_Pixel16)
INSTANTIATE_REFERENCE_TONE(PF_PixelFloat)

}  // namespace reference
