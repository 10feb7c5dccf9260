/*
 * Builds the benchmark's synthetic frames in owned, packed buffers. The BenchFrame constructor
 * sizes the pixel vector and points its PF_EffectWorld at it. MakeFootageFrame computes each pixel
 * from light, texture, noise, the FrameLook's cast and a matte, then stores it premultiplied;
 * MakeTransparentFrame fills every pixel with alpha 0, and MeasureMatte counts the alpha shares.
 * All four are instantiated for the three pixel types.
 */
#include "bench/bench_frames.h"

#include <algorithm>
#include <cmath>

#include "pixel/pixel_traits.h"
#include "tests/support/synthetic_pixels.h"

namespace {

double Clamp01(double v) {
    // Clamps into [0, 1]; a NaN v gives 0, because std::max returns its first argument when the
    // comparison fails.
    return std::min(1.0, std::max(0.0, v));
}

// A feathered rounded-rectangle matte: 1 inside, 0 beyond its edge, a soft
// band in between. The constants give about 3 % transparent and 12 % partly
// transparent pixels at any aspect ratio near 16:9.
double Matte(double u, double v) {
    const double du = std::fabs(u - 0.5) * 2.0;
    const double dv = std::fabs(v - 0.5) * 2.0;
    // A superellipse distance of exponent 6: 0 at the centre, 1 at the edge midpoints and 2^(1/6)
    // ≈ 1.12 at the corners, which rounds the rectangle's corners.
    const double distance = std::pow(std::pow(du, 6.0) + std::pow(dv, 6.0), 1.0 / 6.0);
    // Alpha is 1 up to distance 0.94 and 0 from 1.008 outward; distance 0.974 gives 0.034 / 0.068
    // = 0.5.
    return Clamp01((1.008 - distance) / 0.068);
}

}  // namespace

template <typename Pixel>
BenchFrame<Pixel>::BenchFrame(A_long width, A_long height)
    : pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    // The world borrows pixels_. A move keeps the vector's buffer, so world_.data stays valid in a
    // moved frame. Rows are packed, so rowbytes is the width times the pixel size.
    world_.data = pixels_.data();
    world_.rowbytes = static_cast<A_long>(width * sizeof(Pixel));
    world_.width = width;
    world_.height = height;
}

template <typename Pixel>
BenchFrame<Pixel> MakeFootageFrame(A_long width, A_long height, const FrameLook& look, std::uint64_t seed) {
    BenchFrame<Pixel> frame(width, height);
    Noise noise(seed);
    // A phase in [0, 5.92] that shifts the ripples and objects from seed to seed; seed 20 gives 3
    // × 0.37 = 1.11.
    const double phase = (seed % 17) * 0.37;
    Pixel* pixels = frame.pixels();
    for (A_long y = 0; y < height; ++y) {
        const double v = (y + 0.5) / height;
        for (A_long x = 0; x < width; ++x) {
            const double u = (x + 0.5) / width;
            // Smooth light: a diagonal gradient and a soft highlight.
            const double gradient = 0.65 * (0.6 * u + 0.4 * v) +
                                    0.35 * std::exp(-8.0 * ((u - 0.62) * (u - 0.62) + (v - 0.4) * (v - 0.4)));
            // Texture: fabric-like ripples whose strength varies over the frame.
            const double texture = 0.06 * std::sin(u * 180.0 + phase) * std::sin(v * 95.0 + 2.0 * u) *
                                   (0.5 + 0.5 * std::sin(3.0 * u + 5.0 * v));
            // Maps the clamped light onto the look's luma range; with kCoolSource, 0.5 gives 0.04
            // + 0.51 × 0.5 = 0.295.
            const double luma = look.darkest + (look.brightest - look.darkest) * Clamp01(gradient + texture);
            // Sensor noise, per channel.
            double red = luma * (1.0 + look.red_cast + 0.03 * noise.Next());
            double green = luma * (1.0 + 0.03 * noise.Next());
            double blue = luma * (1.0 + look.blue_cast + 0.03 * noise.Next());
            // A few saturated objects, which add no colour cast.
            const double object = std::sin(u * 23.0 + phase) * std::sin(v * 13.0);
            if (object > 0.93) {
                red = 0.85 * luma + 0.3;
                green = 0.2 * luma;
                blue = 0.35 * luma;
            } else if (object < -0.95) {
                red = 0.15 * luma;
                green = 0.6 * luma + 0.1;
                blue = 0.9 * luma + 0.1;
            }
            // Every channel is clamped before the pixel is premultiplied by the matte's alpha.
            pixels[static_cast<std::size_t>(y) * width + x] =
                PremultipliedPixel<Pixel>(Matte(u, v), Clamp01(red), Clamp01(green), Clamp01(blue));
        }
    }
    return frame;
}

template <typename Pixel>
BenchFrame<Pixel> MakeTransparentFrame(A_long width, A_long height) {
    BenchFrame<Pixel> frame(width, height);
    std::fill_n(frame.pixels(), frame.pixel_count(), PremultipliedPixel<Pixel>(0.0, 0.3, 0.4, 0.5));
    return frame;
}

template <typename Pixel>
MatteShares MeasureMatte(const BenchFrame<Pixel>& frame) {
    std::int64_t transparent = 0, partial = 0;
    const double full = PixelTraits<Pixel>::kFullScale;
    for (std::int64_t i = 0; i < frame.pixel_count(); ++i) {
        const double alpha = frame.pixels()[i].alpha;
        // Alpha is compared in the pixel type's own scale, so the same test serves all three
        // depths.
        if (alpha == 0) {
            ++transparent;
        } else if (alpha < full) {
            ++partial;
        }
    }
    const double count = static_cast<double>(frame.pixel_count());
    // An empty frame gives 0 / 0, so both shares are NaN.
    return {transparent / count, partial / count};
}

#define INSTANTIATE_BENCH_FRAMES(Pixel)                                                                \
    template class BenchFrame<Pixel>;                                                                  \
    template BenchFrame<Pixel> MakeFootageFrame<Pixel>(A_long, A_long, const FrameLook&, std::uint64_t); \
    template BenchFrame<Pixel> MakeTransparentFrame<Pixel>(A_long, A_long);                            \
    template MatteShares MeasureMatte<Pixel>(const BenchFrame<Pixel>&);

INSTANTIATE_BENCH_FRAMES(PF_Pixel8)
INSTANTIATE_BENCH_FRAMES(PF_Pixel16)
INSTANTIATE_BENCH_FRAMES(PF_PixelFloat)
