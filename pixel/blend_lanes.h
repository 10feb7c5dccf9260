// The last step of the render loop for kWidth pixels: each usable pixel's
// mapped colour blended with its own by the amount, premultiplied again and
// stored for the depth; every other pixel copied unchanged, and every alpha
// kept. Each lane computes the loop's expressions in its order.
#pragma once

#include "host/host_api.h"
#include "pixel/lanes.h"
#include "pixel/pixel_lanes.h"
#include "pixel/pixel_traits.h"
#include "pixel/unpremultiply_lanes.h"

namespace blend_lanes_detail {

// ((mapped - original) * amount + original) * weight, as in the one-pixel loop.
template <typename L>
typename L::Real BlendPremultiplied(typename L::Real original, typename L::Real mapped, double amount,
                                    typename L::Real weight) {
    return ((mapped - original) * amount + original) * weight;
}

// Clamped to 0..1 (NaN to 0), scaled, plus one half, truncated.
template <typename L>
typename L::Int32 QuantizeUnit(typename L::Real value, double full_scale) {
    const typename L::Real clamped = IfLess<L>(Splat<L>(1.0), IfGreater<L>(value, Splat<L>(0.0)));
    return TruncateToInt32<L>(clamped * full_scale + 0.5);
}

}  // namespace blend_lanes_detail

// Writes kWidth pixels of `output` from the same number of `source` pixels,
// read before any is written, so that the two may be the same memory.
template <typename L, typename Pixel>
void BlendAndStoreGroup(const Pixel* source, const UnpremultipliedLanes<L>& colors, const ColorLanes<L>& mapped,
                        double amount, Pixel* output) {
    using namespace blend_lanes_detail;
    using Real = typename L::Real;
    const Real red = BlendPremultiplied<L>(colors.red, mapped.red, amount, colors.weight);
    const Real green = BlendPremultiplied<L>(colors.green, mapped.green, amount, colors.weight);
    const Real blue = BlendPremultiplied<L>(colors.blue, mapped.blue, amount, colors.weight);
    const typename L::Int32 usable = ToInt32Mask<L>(colors.usable);

    auto stored = LoadPixelLanes<L>(source);
    if constexpr (!PixelTraits<Pixel>::kStoresClamp) {
        // Rounded to float as a cast rounds; a copied channel keeps its bits.
        stored.red = usable ? ToFloat<L>(red) : stored.red;
        stored.green = usable ? ToFloat<L>(green) : stored.green;
        stored.blue = usable ? ToFloat<L>(blue) : stored.blue;
    } else {
        constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;
        stored.red = usable ? QuantizeUnit<L>(red, kFullScale) : stored.red;
        stored.green = usable ? QuantizeUnit<L>(green, kFullScale) : stored.green;
        stored.blue = usable ? QuantizeUnit<L>(blue, kFullScale) : stored.blue;
    }
    StorePixelLanes<L>(output, stored);
}
