// Building blocks of generated frames, the same on every build: for the
// tests and the benchmark.
#pragma once

#include <cstdint>
#include <type_traits>

#include "host/host_api.h"
#include "tests/reference/plain_pixel.h"

// splitmix64 noise, mapped to [-1, 1).
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
    }

private:
    std::uint64_t state_;
};

// A straight colour at an alpha, premultiplied as the host holds it: in 8
// and 16 bits by the stored alpha, in float by the alpha itself.
template <typename Pixel>
Pixel PremultipliedPixel(double alpha, double red, double green, double blue) {
    using Traits = PlainPixel<Pixel>;
    Pixel pixel;
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        pixel = {static_cast<float>(alpha), static_cast<float>(red * alpha), static_cast<float>(green * alpha),
                 static_cast<float>(blue * alpha)};
    } else {
        pixel.alpha = Traits::Store(alpha);
        const double unit_alpha = Traits::AlphaToUnit(pixel.alpha);
        pixel.red = Traits::Store(red * unit_alpha);
        pixel.green = Traits::Store(green * unit_alpha);
        pixel.blue = Traits::Store(blue * unit_alpha);
    }
    return pixel;
}
