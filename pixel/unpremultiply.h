// One premultiplied host pixel to straight colour and an alpha weight.
#pragma once

#include <cmath>

#include "host/host_api.h"
#include "pixel/pixel_traits.h"
#include "pixel/straight_color.h"

// A pixel whose alpha, clamped to 0..1, is not above this is not usable.
constexpr double kMinUsableAlpha = 1e-8;

// Writes the clamped alpha weight for every pixel, refused ones included.
// Returns whether the pixel is usable; the colour is written only past the
// alpha tests. Every render routine and statistics pass converts through this
// one function, so the test and the arithmetic are the same everywhere.
template <typename Pixel>
inline bool Unpremultiply(const Pixel& pixel, StraightColor& color, double& weight) {
    using Traits = PixelTraits<Pixel>;
    double alpha = Traits::AlphaToUnit(pixel.alpha);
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
    const double divisor = Traits::Divisor(alpha);
    color.red = pixel.red / divisor;
    color.green = pixel.green / divisor;
    color.blue = pixel.blue / divisor;
    return std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue);
}

bool UnpremultiplyPixel8(const PF_Pixel8& pixel, StraightColor& color, double& weight);
bool UnpremultiplyPixel16(const PF_Pixel16& pixel, StraightColor& color, double& weight);
bool UnpremultiplyPixelFloat(const PF_PixelFloat& pixel, StraightColor& color, double& weight);
