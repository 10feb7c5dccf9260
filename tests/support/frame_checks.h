// Checks and accessors shared by the render tests of every layer.
#pragma once

#include <cstdint>
#include <type_traits>

#include <gtest/gtest.h>

#include "host/host_api.h"
#include "shell/effect_descriptor.h"
#include "tests/support/test_image.h"

// Output pixel (x, y) must show source pixel (x - ox, y - oy), or transparent
// black outside the source or when it has no pixels.
template <typename Pixel>
void ExpectPlacedCopy(const TestImage<Pixel>& source, const TestImage<Pixel>& output, A_long ox, A_long oy) {
    const PF_EffectWorld& s = *source.world();
    const PF_EffectWorld& o = *output.world();
    for (A_long y = 0; y < o.height; ++y) {
        for (A_long x = 0; x < o.width; ++x) {
            // In 64 bits: the extreme origins would overflow A_long.
            const std::int64_t sx = std::int64_t{x} - ox, sy = std::int64_t{y} - oy;
            const bool inside = s.data != nullptr && sx >= 0 && sx < s.width && sy >= 0 && sy < s.height;
            const Pixel want = inside ? source.at(A_long(sx), A_long(sy)) : Pixel{};
            ASSERT_TRUE(SameBits(output.at(x, y), want))
                << "at (" << x << ", " << y << "): " << output.at(x, y) << " want " << want;
        }
    }
}

// Red, green or blue (0, 1, 2) of a pixel.
template <typename Pixel>
double ColourChannel(const Pixel& pixel, int channel) {
    return channel == 0 ? pixel.red : channel == 1 ? pixel.green : pixel.blue;
}

// The routine for `Pixel`'s depth among an effect's three.
template <typename Pixel>
constexpr DepthRenderFn RoutineForDepth(DepthRenderFn render_8bit, DepthRenderFn render_16bit,
                                        DepthRenderFn render_float) {
    if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
        return render_8bit;
    } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
        return render_16bit;
    } else {
        return render_float;
    }
}
