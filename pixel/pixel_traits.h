// What the lanes need to know of each of the host's three pixel records: the
// full scale, which bits of the first 32-bit word of a pixel are its alpha,
// and whether a stored colour is clamped. Only the three records have traits,
// so a routine instantiated for any other type does not compile.
#pragma once

#include <cstdint>

#include "host/host_api.h"

// A pixel whose alpha, clamped to 0..1, is not above this is not usable.
constexpr double kMinUsableAlpha = 1e-8;

template <typename Pixel>
struct PixelTraits;

template <>
struct PixelTraits<PF_Pixel8> {
    using Channel = A_u_char;
    static constexpr double kFullScale = 255.0;
    static constexpr std::uint32_t kAlphaBits = 0xFF;
    // Clamped to 0..1, scaled, rounded half up.
    static constexpr bool kStoresClamp = true;
};

template <>
struct PixelTraits<PF_Pixel16> {
    using Channel = A_u_short;
    static constexpr double kFullScale = 32768.0;
    static constexpr std::uint32_t kAlphaBits = 0xFFFF;
    static constexpr bool kStoresClamp = true;
};

template <>
struct PixelTraits<PF_PixelFloat> {
    using Channel = PF_FpShort;
    static constexpr double kFullScale = 1.0;
    // The sign bit left out: -0.0 is as transparent as +0.0.
    static constexpr std::uint32_t kAlphaBits = 0x7FFFFFFF;
    // Rounded to float and nothing else: values outside 0..1, infinities and
    // NaN pass as they come.
    static constexpr bool kStoresClamp = false;
};
