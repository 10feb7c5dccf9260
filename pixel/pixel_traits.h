// What differs between the host's three pixel records: the full scale, how
// the stored alpha reaches the 0..1 scale, the divisor that undoes
// premultiplication, and how a new colour value is stored. Only the three records have traits, so a
// routine instantiated for any other type does not compile.
#pragma once

#include "host/host_api.h"

template <typename Pixel>
struct PixelTraits;

namespace pixel_detail {

// Clamp to 0..1, scale, round half up by truncation. NaN fails both
// comparisons and is stored as 0, as a negative value is.
template <typename Channel>
Channel QuantizeUnit(double value, double full_scale) {
    const double clamped = value > 1.0 ? 1.0 : (value > 0.0 ? value : 0.0);
    return static_cast<Channel>(clamped * full_scale + 0.5);
}

}  // namespace pixel_detail

template <>
struct PixelTraits<PF_Pixel8> {
    using Channel = A_u_char;
    static constexpr double kFullScale = 255.0;
    static double AlphaToUnit(Channel alpha) { return alpha / kFullScale; }
    static double Divisor(double unit_alpha) { return unit_alpha * kFullScale; }
    static Channel Store(double value) { return pixel_detail::QuantizeUnit<Channel>(value, kFullScale); }
};

template <>
struct PixelTraits<PF_Pixel16> {
    using Channel = A_u_short;
    static constexpr double kFullScale = 32768.0;
    // Multiplying by 2^-15 is exactly dividing by 32768.
    static double AlphaToUnit(Channel alpha) { return alpha * 0x1p-15; }
    static double Divisor(double unit_alpha) { return unit_alpha * kFullScale; }
    // Every value of at least 1 - 2^-16 reaches the full scale.
    static Channel Store(double value) { return pixel_detail::QuantizeUnit<Channel>(value, kFullScale); }
};

template <>
struct PixelTraits<PF_PixelFloat> {
    using Channel = PF_FpShort;
    static constexpr double kFullScale = 1.0;
    static double AlphaToUnit(Channel alpha) { return alpha; }
    static double Divisor(double unit_alpha) { return unit_alpha; }
    // Unclamped: negative values, values above 1, infinities and NaN pass as they come.
    static Channel Store(double value) { return static_cast<Channel>(value); }
};
