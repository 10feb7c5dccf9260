// What the lanes need to know of each of the host's three pixel records, in
// one specialisation per record: the full scale, which bits of a pixel's
// first 32-bit word hold its alpha, whether a stored colour is clamped, and
// the conversion of kWidth stored pixels to straight colour and an alpha
// weight. Per pixel the conversion takes the stored alpha on the 0..1 scale,
// clamped to 0..1 (NaN stays NaN), as the weight; the pixel is usable only
// when that is finite and above kMinUsableAlpha, and each colour channel is
// divided by the clamped alpha on the depth's scale, the pixel usable only
// when all three quotients are finite. Where every lane's divisor is known to
// be the full scale, a shortcut gives the identical quotients without
// dividing; each says why it is exact. tests/reference holds the same steps
// one pixel at a time, and the tests hold the lanes to it bit for bit. Only
// the three records have traits, so a routine instantiated for any other
// type does not compile.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "pixel/lanes.h"
#include "pixel/pixel_lanes.h"

// A pixel whose alpha, clamped to 0..1, is not above this is not usable.
constexpr double kMinUsableAlpha = 1e-8;

// A refused lane has colour and weight 0: harmless to whatever computes it.
template <typename L>
struct UnpremultipliedLanes {
    typename L::Real red, green, blue, weight;
    typename L::Mask usable;
};

namespace pixel_traits_detail {

// n / 255.0 for each byte n, without dividing. With N = n * 0x0101010101010101,
// n / 255 is N * 2^-64 * (1 + 2^-64 + 2^-128 + ...), which lies between
// N * 2^-64 and (N + 1) * 2^-64. n times each half of that constant,
// 0x1.010101p-8 and 0x1.010101p-40, is exact, so their sum is N * 2^-64 rounded
// once. For n >= 1, N >= 2^56 and neighbouring doubles there lie at least
// 16 * 2^-64 apart, so N * 2^-64 and n / 255 round alike unless N * 2^-64 lies
// exactly halfway between two doubles; for no byte does it (the tests check
// all 256 against the division).
template <typename L>
typename L::Real QuotientsOf255(typename L::Int32 bytes) {
    const typename L::Real n = ToReal<L>(bytes);
    return n * 0x1.010101p-8 + n * 0x1.010101p-40;
}

// Each channel over the divisor; a refused lane divides by 1, so that no
// lane ever divides by 0.
template <typename L>
void DivideChannels(UnpremultipliedLanes<L>& out, typename L::Real divisor, typename L::Real red,
                    typename L::Real green, typename L::Real blue) {
    const typename L::Real safe_divisor = out.usable ? divisor : Splat<L>(1.0);
    out.red = red / safe_divisor;
    out.green = green / safe_divisor;
    out.blue = blue / safe_divisor;
}

template <typename L>
void ZeroRefused(UnpremultipliedLanes<L>& out) {
    const typename L::Real zero = Splat<L>(0.0);
    out.red = out.usable ? out.red : zero;
    out.green = out.usable ? out.green : zero;
    out.blue = out.usable ? out.blue : zero;
    out.weight = out.usable ? out.weight : zero;
}

}  // namespace pixel_traits_detail

template <typename Pixel>
struct PixelTraits;

// What the two integer records share: a colour is stored clamped to 0..1,
// scaled and rounded half up, and only a stored alpha of 0 is refused by the
// alpha alone.
struct IntegerPixelTraits {
    static constexpr bool kStoresClamp = true;

    // The lanes that may be usable: the conversion's own first test.
    template <typename L>
    static typename L::Mask MayBeUsable(const IntegerChannelLanes<L>& stored) {
        return ToReal<L>(stored.alpha) != 0.0;
    }
};

template <>
struct PixelTraits<PF_Pixel8> : IntegerPixelTraits {
    using Channel = A_u_char;
    static constexpr double kFullScale = kPixelFullScale<PF_Pixel8>;
    static constexpr std::uint32_t kAlphaBits = 0xFF;

    // 8 bits: the weight A / 255.0 is at least 1/255 for every A but 0, and an
    // 8-bit colour over it is always finite, so a pixel is usable exactly when
    // A is not 0.
    template <typename L>
    static UnpremultipliedLanes<L> Unpremultiply(const IntegerChannelLanes<L>& stored) {
        using namespace pixel_traits_detail;
        UnpremultipliedLanes<L> out;
        out.usable = ToReal<L>(stored.alpha) != 0.0;
        if (AllLanes<L>(ToReal<L>(stored.alpha) == 255.0)) {
            // Opaque: the weight is 1 and the divisor (255 / 255.0) * 255.0 is 255.
            out.weight = Splat<L>(1.0);
            out.red = QuotientsOf255<L>(stored.red);
            out.green = QuotientsOf255<L>(stored.green);
            out.blue = QuotientsOf255<L>(stored.blue);
            return out;
        }
        out.weight = QuotientsOf255<L>(stored.alpha);
        DivideChannels(out, out.weight * kFullScale, ToReal<L>(stored.red),
                       ToReal<L>(stored.green), ToReal<L>(stored.blue));
        ZeroRefused(out);
        return out;
    }
};

template <>
struct PixelTraits<PF_Pixel16> : IntegerPixelTraits {
    using Channel = A_u_short;
    static constexpr double kFullScale = kPixelFullScale<PF_Pixel16>;
    static constexpr std::uint32_t kAlphaBits = 0xFFFF;

    // 16 bits: A * 2^-15 is exact and at least 2^-15 for every A but 0, and a
    // 16-bit colour over it is always finite, so a pixel is usable exactly when
    // A is not 0.
    template <typename L>
    static UnpremultipliedLanes<L> Unpremultiply(const IntegerChannelLanes<L>& stored) {
        using namespace pixel_traits_detail;
        UnpremultipliedLanes<L> out;
        const typename L::Real alpha = ToReal<L>(stored.alpha) * 0x1p-15;
        out.weight = IfLess<L>(Splat<L>(1.0), alpha);  // alpha > 1.0 ? 1.0 : alpha
        out.usable = alpha != 0.0;
        const typename L::Real red = ToReal<L>(stored.red), green = ToReal<L>(stored.green),
                               blue = ToReal<L>(stored.blue);
        if (AllLanes<L>(out.weight == 1.0)) {
            // Full alpha: the divisor is 2^15, and an integer below 2^16 divided
            // by a power of two is exactly that integer times its inverse.
            out.red = red * 0x1p-15;
            out.green = green * 0x1p-15;
            out.blue = blue * 0x1p-15;
            return out;
        }
        DivideChannels(out, out.weight * kFullScale, red, green, blue);
        ZeroRefused(out);
        return out;
    }
};

template <>
struct PixelTraits<PF_PixelFloat> {
    using Channel = PF_FpShort;
    static constexpr double kFullScale = kPixelFullScale<PF_PixelFloat>;
    // The sign bit left out: -0.0 is as transparent as +0.0.
    static constexpr std::uint32_t kAlphaBits = 0x7FFFFFFF;
    // Rounded to float and nothing else: values outside 0..1, infinities and
    // NaN pass as they come.
    static constexpr bool kStoresClamp = false;

    // The lanes that may be usable: the conversion's own first test.
    template <typename L>
    static typename L::Mask MayBeUsable(const FloatChannelLanes<L>& stored) {
        return ToReal<L>(stored.alpha) > kMinUsableAlpha;
    }

    // Float: the alpha clamped, tested, the divisor the clamped alpha itself,
    // and the colour tested for finiteness.
    template <typename L>
    static UnpremultipliedLanes<L> Unpremultiply(const FloatChannelLanes<L>& stored) {
        using namespace pixel_traits_detail;
        using Real = typename L::Real;
        UnpremultipliedLanes<L> out;
        Real alpha = ToReal<L>(stored.alpha);
        alpha = Clamp<L>(alpha, 0.0, 1.0);
        out.weight = alpha;
        // A NaN alpha fails the comparison; after the clamp no alpha is infinite.
        out.usable = alpha > kMinUsableAlpha;
        const Real red = ToReal<L>(stored.red), green = ToReal<L>(stored.green),
                   blue = ToReal<L>(stored.blue);
        if (AllLanes<L>(alpha == 1.0)) {
            // x / 1.0 is x, for every double x.
            out.red = red;
            out.green = green;
            out.blue = blue;
        } else {
            DivideChannels(out, alpha, red, green, blue);
        }
        // Usable where the alpha passes and every channel is finite. x - x is
        // +0.0 for a finite x and NaN otherwise, so `finiteness` is +0.0 when all
        // three are finite and NaN when one is not; added to the alpha it leaves
        // the alpha (or +0.0 for -0.0, which fails alike) or NaN, which fails. So
        // one comparison decides, and the decision stays in one mask rather than
        // several that the compiler would combine lane by lane.
        const Real finiteness = ((out.red - out.red) + (out.green - out.green)) + (out.blue - out.blue);
        out.usable = finiteness + alpha > kMinUsableAlpha;
        ZeroRefused(out);
        return out;
    }
};
