// Frames for the benchmark that look like footage: smooth gradients with
// texture and noise, a colour cast, a few saturated objects, and a feathered
// matte that leaves about 3 % of the pixels transparent and about 12 % partly
// transparent. Generated once per size and depth; the same seed gives the
// same frame.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_api.h"

// The colour of a frame: its luma range and its cast, as channel / luma - 1.
struct FrameLook {
    double darkest;
    double brightest;
    double red_cast;
    double blue_cast;
};

// A cool, dim source and a warm, bright reference.
constexpr FrameLook kCoolSource{0.04, 0.55, -0.07, 0.09};
constexpr FrameLook kWarmReference{0.12, 0.9, 0.08, -0.08};

// Owned pixels behind a PF_EffectWorld, rows top-down and unpadded.
template <typename Pixel>
class BenchFrame {
public:
    BenchFrame(A_long width, A_long height);
    BenchFrame(BenchFrame&&) noexcept = default;
    BenchFrame& operator=(BenchFrame&&) noexcept = default;

    PF_EffectWorld* world() { return &world_; }
    const PF_EffectWorld* world() const { return &world_; }
    Pixel* pixels() { return pixels_.data(); }
    const Pixel* pixels() const { return pixels_.data(); }
    std::int64_t pixel_count() const { return static_cast<std::int64_t>(pixels_.size()); }

private:
    std::vector<Pixel> pixels_;
    PF_EffectWorld world_{};
};

template <typename Pixel>
BenchFrame<Pixel> MakeFootageFrame(A_long width, A_long height, const FrameLook& look, std::uint64_t seed);

// Every pixel transparent: no pixel is usable.
template <typename Pixel>
BenchFrame<Pixel> MakeTransparentFrame(A_long width, A_long height);

// Shares of transparent and of partly transparent pixels, for the report.
struct MatteShares {
    double transparent;
    double partial;
};

template <typename Pixel>
MatteShares MeasureMatte(const BenchFrame<Pixel>& frame);
