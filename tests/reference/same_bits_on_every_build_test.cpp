// The Windows module must give the same bits as the native build. Each
// build checks its fast paths against the plain reading (the corpus test);
// this test pins the frames themselves: a fixed scene rendered by every
// routine with every instruction set must give the same digest, the one
// written here, in the native build and in the Windows build under wine.
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "balance/balance_matching.h"
#include "pixel/instruction_set.h"
#include "pixel/pixel_traits.h"
#include "pixel/render_loop.h"
#include "tests/support/abort_probe.h"
#include "tests/support/synthetic_pixels.h"
#include "tests/support/test_image.h"
#include "tone/tone_matching.h"

namespace {

// 64-bit FNV-1a of the bytes.
std::uint64_t Digest(const void* data, std::size_t bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < bytes; ++i) {
        hash ^= static_cast<const std::uint8_t*>(data)[i];
        hash *= 0x100000001b3u;
    }
    return hash;
}

// A scene from integer arithmetic and exact scalings only, so that both
// builds make the same pixels: a graded, noisy, slightly tinted frame with a
// soft matte, and a few pixels on the edges of the rules.
template <typename Pixel>
TestImage<Pixel> Scene(A_long width, A_long height, int tint) {
    TestImage<Pixel> image(width, height);
    image.Fill([&](A_long x, A_long y) {
        const std::uint32_t noise = static_cast<std::uint32_t>(x * 73856093u ^ y * 19349663u) % 97;
        const double luma = (64 + 3 * x + 2 * y + static_cast<int>(noise)) * 0x1p-10;
        const double alpha = x % 11 == 0 ? 0.5 : (y % 13 == 0 ? 0.0 : 1.0);
        const double red = luma + tint * 0x1p-7, green = luma, blue = luma - tint * 0x1p-7;
        return PremultipliedPixel<Pixel>(alpha, red, green, blue);
    });
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        image.at(1, 1) = {2.0f, 3.0f, -0.25f, 0.5f};
        image.at(2, 1) = {std::numeric_limits<float>::infinity(), 0.25f, 0.5f, 1.5f};
        image.at(3, 1) = {0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f};
    } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
        image.at(1, 1) = {40000, 40000, 20000, 0};
    } else {
        image.at(1, 1) = {1, 200, 0, 255};
    }
    return image;
}

template <typename Pixel, typename Algorithm>
std::uint64_t RenderedDigest(InstructionSet set) {
    const TestImage<Pixel> source = Scene<Pixel>(150, 70, -3);
    const TestImage<Pixel> reference = Scene<Pixel>(90, 110, 4);
    TestImage<Pixel> output(160, 72);
    AbortProbe probe;
    const PF_InData in_data = probe.InData(5, -1);
    EXPECT_EQ((RenderFrame<Pixel, Algorithm>(&in_data, source.world(), reference.world(), output.world(), 0.75,
                                             Algorithm::kKernels.template For<Pixel>(set))),
              PF_Err_NONE);
    return Digest(output.storage().data(), output.storage().size() * sizeof(Pixel));
}

template <typename Pixel, typename Algorithm>
void ExpectDigest(const char* routine, std::uint64_t expected) {
    for (InstructionSet set : {InstructionSet::kSse2, InstructionSet::kAvx2, InstructionSet::kAvx512}) {
        if (!IsSupported(set)) continue;
        EXPECT_EQ((RenderedDigest<Pixel, Algorithm>(set)), expected)
            << routine << " with instruction set " << static_cast<int>(set);
    }
}

TEST(SameBitsOnEveryBuild, RenderedFramesHaveTheirKnownDigests) {
    ExpectDigest<PF_Pixel8, ToneMatching>("RenderToneMatch8", 3919056253370629028u);
    ExpectDigest<PF_Pixel16, ToneMatching>("RenderToneMatch16", 11996149885057870012u);
    ExpectDigest<PF_PixelFloat, ToneMatching>("RenderToneMatchFloat", 3520222726389701732u);
    ExpectDigest<PF_Pixel8, BalanceMatching>("RenderBalanceMatch8", 14046875043196983873u);
    ExpectDigest<PF_Pixel16, BalanceMatching>("RenderBalanceMatch16", 1968071760469798690u);
    ExpectDigest<PF_PixelFloat, BalanceMatching>("RenderBalanceMatchFloat", 165557068153352347u);
}

}  // namespace
