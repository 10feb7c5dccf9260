// The plain reading of the pixel layer, one pixel at a time: the stored
// alpha on the 0..1 scale, the divisor that undoes premultiplication, how a
// new colour value is stored, and the conversion of one premultiplied pixel
// to straight colour and an alpha weight. The lanes (pixel/unpremultiply_lanes.h,
// pixel/blend_lanes.h) are held to it bit for bit; tests and the benchmark
// use it to make and read pixels.
#pragma once

#include <cmath>

#include "host/host_api.h"
#include "pixel/pixel_traits.h"
#include "pixel/straight_color.h"

namespace plain_pixel_detail {

// Clamp to 0..1, scale, round half up by truncation. NaN fails both
// comparisons and is stored as 0, as a negative value is.
template <typename Channel>
Channel QuantizeUnit(double value, double full_scale) {
    const double clamped = value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
    return static_cast<Channel>(clamped * full_scale + 0.5);
}

}  // namespace plain_pixel_detail

template <typename Pixel>
struct PlainPixel;

template <>
struct PlainPixel<PF_Pixel8> {
    using Channel = PixelTraits<PF_Pixel8>::Channel;
    static constexpr double kFullScale = PixelTraits<PF_Pixel8>::kFullScale;
    static double AlphaToUnit(Channel alpha) { return alpha / kFullScale; }
    static double Divisor(double unit_alpha) { return unit_alpha * kFullScale; }
    static Channel Store(double value) { return plain_pixel_detail::QuantizeUnit<Channel>(value, kFullScale); }
};

template <>
struct PlainPixel<PF_Pixel16> {
    using Channel = PixelTraits<PF_Pixel16>::Channel;
    static constexpr double kFullScale = PixelTraits<PF_Pixel16>::kFullScale;
    // Multiplying by 2^-15 is exactly dividing by 32768.
    static double AlphaToUnit(Channel alpha) { return alpha * 0x1p-15; }
    static double Divisor(double unit_alpha) { return unit_alpha * kFullScale; }
    // Every value of at least 1 - 2^-16 reaches the full scale.
    static Channel Store(double value) { return plain_pixel_detail::QuantizeUnit<Channel>(value, kFullScale); }
};

template <>
struct PlainPixel<PF_PixelFloat> {
    using Channel = PixelTraits<PF_PixelFloat>::Channel;
    static double AlphaToUnit(Channel alpha) { return alpha; }
    static double Divisor(double unit_alpha) { return unit_alpha; }
    // Unclamped: negative values, values above 1, infinities and NaN pass as they come.
    static Channel Store(double value) { return static_cast<Channel>(value); }
};

// Writes the clamped alpha weight for every pixel, refused ones included.
// Returns whether the pixel is usable; the colour is written only past the
// alpha tests.
template <typename Pixel>
inline bool Unpremultiply(const Pixel& pixel, StraightColor& color, double& weight) {
    using Plain = PlainPixel<Pixel>;
    double alpha = Plain::AlphaToUnit(pixel.alpha);
    // A NaN alpha fails both comparisons and stays NaN.
    if (alpha > 1.0) {
        alpha = 1.0;
    } else if (alpha < 0.0) {
        alpha = 0.0;
    }
    weight = alpha;
    if (!std::isfinite(alpha)) return false;
    if (alpha <= kMinUsableAlpha) return false;
    // The divisor is the clamped alpha on the depth's scale, not the stored alpha.
    const double divisor = Plain::Divisor(alpha);
    color.red = pixel.red / divisor;
    color.green = pixel.green / divisor;
    color.blue = pixel.blue / divisor;
    return std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue);
}

inline bool UnpremultiplyPixel8(const PF_Pixel8& pixel, StraightColor& color, double& weight) {
    return Unpremultiply(pixel, color, weight);
}

inline bool UnpremultiplyPixel16(const PF_Pixel16& pixel, StraightColor& color, double& weight) {
    return Unpremultiply(pixel, color, weight);
}

inline bool UnpremultiplyPixelFloat(const PF_PixelFloat& pixel, StraightColor& color, double& weight) {
    return Unpremultiply(pixel, color, weight);
}
