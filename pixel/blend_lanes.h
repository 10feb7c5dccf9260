// The last step of the render loop for a block of pixels: each usable
// pixel's mapped colour blended with its own by the amount, premultiplied
// again and stored for the depth; every other pixel copied unchanged, and
// every alpha kept. Each lane computes the loop's expressions in its order.
#pragma once

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "host/host_api.h"
#include "pixel/color_block.h"
#include "pixel/lanes.h"
#include "pixel/pixel_lanes.h"
#include "pixel/pixel_traits.h"

namespace blend_lanes_detail {

template <typename L>
struct BlendedLanes {
    typename L::Real red, green, blue;
};

// ((mapped - original) * amount + original) * weight, as in the one-pixel loop.
template <typename L>
typename L::Real BlendPremultiplied(typename L::Real original, typename L::Real mapped, double amount,
                                    typename L::Real weight) {
    return ((mapped - original) * amount + original) * weight;
}

// Clamped to 0..1 (NaN to 0), scaled, plus one half, truncated.
template <typename L>
typename L::Int32 QuantizeUnit(typename L::Real value, double full_scale) {
    const typename L::Real clamped =
        value > 1.0 ? Splat<L>(1.0) : (value > 0.0 ? value : Splat<L>(0.0));
    return TruncateToInt32<L>(clamped * full_scale + 0.5);
}

template <typename L, typename Pixel>
void BlendGroup(const Pixel* source, const ColorBlock& colors, const MappedBlock& mapped, int first, double amount,
                Pixel* output) {
    using Real = typename L::Real;
    const Real weight = LoadLanes<L>(colors.weight + first);
    const Real red = BlendPremultiplied<L>(LoadLanes<L>(colors.red + first), LoadLanes<L>(mapped.red + first),
                                           amount, weight);
    const Real green = BlendPremultiplied<L>(LoadLanes<L>(colors.green + first),
                                             LoadLanes<L>(mapped.green + first), amount, weight);
    const Real blue = BlendPremultiplied<L>(LoadLanes<L>(colors.blue + first), LoadLanes<L>(mapped.blue + first),
                                            amount, weight);
    const typename L::Int32 usable = LoadMaskBytes<L>(colors.usable + first);

    auto stored = LoadPixelLanes<L>(source);
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        using Float = typename L::Float;
        // Rounded to float as a cast rounds; a copied channel keeps its bits.
        stored.red = usable ? __builtin_convertvector(red, Float) : stored.red;
        stored.green = usable ? __builtin_convertvector(green, Float) : stored.green;
        stored.blue = usable ? __builtin_convertvector(blue, Float) : stored.blue;
    } else {
        constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;
        stored.red = usable ? QuantizeUnit<L>(red, kFullScale) : stored.red;
        stored.green = usable ? QuantizeUnit<L>(green, kFullScale) : stored.green;
        stored.blue = usable ? QuantizeUnit<L>(blue, kFullScale) : stored.blue;
    }
    StorePixelLanes<L>(output, stored);
}

}  // namespace blend_lanes_detail

// Writes all colors.count pixels of `output`: source pixels read once per
// group before their output is written, so source and output may be the
// same memory.
template <typename L, typename Pixel>
void BlendAndStoreBlock(const Pixel* source, const ColorBlock& colors, const MappedBlock& mapped, double amount,
                        Pixel* output) {
    using namespace blend_lanes_detail;
    const int count = colors.count;
    for (int first = 0; first < count; first += L::kWidth) {
        if (count - first >= L::kWidth) {
            BlendGroup<L>(source + first, colors, mapped, first, amount, output + first);
        } else {
            Pixel padded[L::kWidth] = {};
            std::memcpy(padded, source + first, sizeof(Pixel) * (count - first));
            BlendGroup<L>(padded, colors, mapped, first, amount, padded);
            std::memcpy(output + first, padded, sizeof(Pixel) * (count - first));
        }
    }
}
