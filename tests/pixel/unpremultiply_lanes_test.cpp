/*
 * Checks that unpremultiplying pixels in lane groups agrees exactly with converting each pixel
 * alone, at 8-bit, 16-bit and float depth. ExpectSameConversions runs ForEachUsableGroup over a
 * whole vector and compares every lane against Unpremultiply for the pixel that lane stands for.
 * It then checks that any pixel the callback never reached is one that Unpremultiply rejects. The
 * three tests only build the inputs: every 8-bit alpha against every channel value, every 16-bit
 * alpha, and float alphas and colours at zero, denormal, huge, infinite and NaN values.
 */
#include "pixel/unpremultiply_lanes.h"

#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference/plain_pixel.h"
#include "tests/support/test_image.h"

namespace {

// The baseline width; the wider ones run the same code and are checked
// against the plain render loop by the fast-path corpus.
struct Lanes : LaneTypes<2> {};

// Every pixel of `pixels` through the lanes, against the one-pixel
// conversion: the same verdict, and for a usable pixel the same bits.
template <typename Pixel>
void ExpectSameConversions(const std::vector<Pixel>& pixels) {
    // Marks each pixel that lies in a group the callback was given; pixels of groups never passed
    // in stay false and are checked after the call.
    std::vector<bool> met(pixels.size(), false);
    ForEachUsableGroup<Lanes>(pixels.data(), static_cast<std::int64_t>(pixels.size()),
                              [&](const UnpremultipliedLanes<Lanes>& lanes, std::int64_t first) {
                                  for (int i = 0; i < Lanes::kWidth; ++i) {
                                      // The last group can run past the end when the count is not
                                      // a multiple of the width, and those trailing lanes stand
                                      // for no pixel.
                                      if (first + i >= static_cast<std::int64_t>(pixels.size())) break;
                                      const Pixel& pixel = pixels[first + i];
                                      met[first + i] = true;
                                      StraightColor color;
                                      double weight;
                                      const bool usable = Unpremultiply(pixel, color, weight);
                                      // The lane's usable flag must match the one-pixel verdict;
                                      // colour and weight are compared only when the pixel is
                                      // usable.
                                      ASSERT_EQ(lanes.usable[i] != 0, usable) << pixel;
                                      if (!usable) continue;
                                      ASSERT_TRUE(SameBits(lanes.weight[i], weight)) << pixel;
                                      ASSERT_TRUE(SameBits(lanes.red[i], color.red)) << pixel;
                                      ASSERT_TRUE(SameBits(lanes.green[i], color.green)) << pixel;
                                      ASSERT_TRUE(SameBits(lanes.blue[i], color.blue)) << pixel;
                                  }
                              });
    // A group passed over must hold no usable pixel.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        StraightColor color;
        double weight;
        if (!met[i]) {
            ASSERT_FALSE(Unpremultiply(pixels[i], color, weight)) << pixels[i];
        }
    }
}

TEST(UnpremultiplyLanes, EveryEightBitAlphaWithEveryChannelValue) {
    std::vector<PF_Pixel8> pixels;
    // 256 alphas times 256 values make 65,536 pixels, so each channel value meets every alpha;
    // green mirrors the value and blue is an XOR of it, so the three colour channels differ.
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int value = 0; value < 256; ++value) {
            pixels.push_back({static_cast<A_u_char>(alpha), static_cast<A_u_char>(value),
                              static_cast<A_u_char>(255 - value), static_cast<A_u_char>(value ^ 0x5A)});
        }
    }
    ExpectSameConversions(pixels);
}

TEST(UnpremultiplyLanes, EverySixteenBitAlpha) {
    std::vector<PF_Pixel16> pixels;
    for (int alpha = 0; alpha < 65536; ++alpha) {
        const auto a = static_cast<A_u_short>(alpha);
        // Two pixels per alpha, 131,072 in all; the second holds zero and one in red and green,
        // and half the alpha in blue.
        pixels.push_back({a, static_cast<A_u_short>(alpha * 7 % 65536), 32768, 65535});
        pixels.push_back({a, 0, 1, static_cast<A_u_short>(alpha / 2)});
    }
    ExpectSameConversions(pixels);
}

TEST(UnpremultiplyLanes, FloatAlphasAndColoursOnTheEdges) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float alphas[] = {0.0f, -0.0f, 1e-8f, 1.00000008e-8f, 1e-9f, denormal, 0.25f, 0.5f, 1.0f, 1.5f,
                            2.0f,  inf,   -inf,  nan,            -1.0f, 1e-30f,   3e38f};
    const float channels[] = {0.0f, -0.0f, 0.5f, 1.0f, -0.2f, 1.7f, denormal, -denormal, 3e38f, -3e38f,
                              inf,  -inf,  nan,  1e-7f};
    std::vector<PF_PixelFloat> pixels;
    for (float alpha : alphas) {
        for (float red : channels) {
            // 17 alphas by 14 reds by 14 greens give 3,332 pixels, with blue held at 0.25.
            for (float green : channels) pixels.push_back({alpha, red, green, 0.25f});
        }
    }
    ExpectSameConversions(pixels);
}

}  // namespace
