// Cross-check against an independent, widely used implementation of the
// per-channel mean and (population) standard deviation: for frames whose
// pixels are opaque or fully transparent, every weight is 1 or 0, so the
// alpha-weighted statistics are the plain ones over the opaque pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "balance/balance_render.h"
#include "pixel/pixel_traits.h"
#include "tests/reference/plain_pixel.h"
#include "shell/effect_descriptor.h"
#include "tests/support/abort_probe.h"
#include "tests/support/frame_checks.h"
#include "tests/support/test_image.h"

namespace {

template <typename Pixel>
constexpr DepthRenderFn kRender =
    RoutineForDepth<Pixel>(RenderBalanceMatch8, RenderBalanceMatch16, RenderBalanceMatchFloat);

template <typename Pixel>
constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;

// Straight values lo..hi per channel, drawn from a fixed generator; every
// seventh pixel transparent.
struct ChannelRange {
    double lo, hi;
};

template <typename Pixel>
TestImage<Pixel> RandomOpaqueImage(A_long width, A_long height, const ChannelRange (&ranges)[3],
                                   std::uint32_t seed) {
    TestImage<Pixel> image(width, height);
    std::uint32_t state = seed;
    auto next_unit = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    const double full = kFullScale<Pixel>;
    image.Fill([&](A_long x, A_long y) {
        double value[3];
        for (int ch = 0; ch < 3; ++ch) value[ch] = ranges[ch].lo + (ranges[ch].hi - ranges[ch].lo) * next_unit();
        // Integer depths: round to the nearest level.
        const double offset = std::is_same_v<Pixel, PF_PixelFloat> ? 0.0 : 0.5;
        if ((x + y * width) % 7 == 3) return MakePixel<Pixel>(0, 5, 5, 5);
        return MakePixel<Pixel>(full, value[0] * full + offset, value[1] * full + offset, value[2] * full + offset);
    });
    return image;
}

// The opaque pixels' straight colours and a mask of them, for OpenCV.
template <typename Pixel>
void ToStraightMat(const TestImage<Pixel>& image, cv::Mat& straight, cv::Mat& mask) {
    const PF_EffectWorld& world = *image.world();
    straight.create(world.height, world.width, CV_64FC3);
    mask.create(world.height, world.width, CV_8UC1);
    for (A_long y = 0; y < world.height; ++y) {
        for (A_long x = 0; x < world.width; ++x) {
            const Pixel& pixel = image.at(x, y);
            cv::Vec3d& out = straight.at<cv::Vec3d>(y, x);
            for (int ch = 0; ch < 3; ++ch) out[ch] = ColourChannel(pixel, ch) / kFullScale<Pixel>;
            mask.at<std::uint8_t>(y, x) = pixel.alpha != 0 ? 255 : 0;
        }
    }
}

template <typename Pixel>
class BalanceAgainstOpenCV : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(BalanceAgainstOpenCV, PixelRecords);

TYPED_TEST(BalanceAgainstOpenCV, MatchesTheTransferBuiltFromMeanStdDev) {
    using Pixel = TypeParam;
    // Red: a wider reference (gain about 3, some results clamped in 8 and 16
    // bits); green: a narrow source (gain limited to 16); blue: a flat source
    // (gain 1, the mean moved only).
    const ChannelRange source_ranges[3] = {{0.35, 0.65}, {0.49, 0.51}, {0.3, 0.3}};
    const ChannelRange reference_ranges[3] = {{0.0, 1.0}, {0.1, 0.9}, {0.1, 0.5}};
    const TestImage<Pixel> source = RandomOpaqueImage<Pixel>(37, 45, source_ranges, 1);
    const TestImage<Pixel> reference = RandomOpaqueImage<Pixel>(29, 51, reference_ranges, 2);

    cv::Mat source_mat, source_mask, reference_mat, reference_mask;
    ToStraightMat(source, source_mat, source_mask);
    ToStraightMat(reference, reference_mat, reference_mask);
    cv::Scalar source_mean, source_std, reference_mean, reference_std;
    cv::meanStdDev(source_mat, source_mean, source_std, source_mask);
    cv::meanStdDev(reference_mat, reference_mean, reference_std, reference_mask);

    double gain[3];
    for (int ch = 0; ch < 3; ++ch) {
        gain[ch] = source_std[ch] * source_std[ch] <= 1e-12 ? 1.0
                                                            : std::min(reference_std[ch] / source_std[ch], 16.0);
    }
    EXPECT_GT(gain[0], 2.5);
    EXPECT_EQ(gain[1], 16.0);
    EXPECT_EQ(gain[2], 1.0);

    TestImage<Pixel> output(37, 45);
    AbortProbe probe;
    const PF_InData in_data = probe.InData();
    ASSERT_EQ(kRender<Pixel>(&in_data, source.world(), reference.world(), output.world(), 1.0), PF_Err_NONE);

    const double full = kFullScale<Pixel>;
    for (A_long y = 0; y < 45; ++y) {
        for (A_long x = 0; x < 37; ++x) {
            SCOPED_TRACE(::testing::Message() << "at (" << x << ", " << y << ")");
            const Pixel& in = source.at(x, y);
            const Pixel& out = output.at(x, y);
            if (in.alpha == 0) {
                ASSERT_TRUE(SameBits(out, in));
                continue;
            }
            ASSERT_TRUE(SameBits(out.alpha, in.alpha));
            for (int ch = 0; ch < 3; ++ch) {
                const double mapped =
                    (ColourChannel(in, ch) / full - source_mean[ch]) * gain[ch] + reference_mean[ch];
                if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
                    ASSERT_NEAR(ColourChannel(out, ch), mapped, 1e-5);
                } else {
                    // Within one quantisation step.
                    ASSERT_NEAR(ColourChannel(out, ch), PlainPixel<Pixel>::Store(mapped), 1.0);
                }
            }
        }
    }
}

}  // namespace
