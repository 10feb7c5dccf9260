// Exact integer keys of the luma of opaque 8-bit and 16-bit pixels, for a
// range pass that compares integers instead of doubles.
//
// An opaque pixel's straight channels are its stored ones over the full
// scale F (255, or 2^15 for 16 bits), so its luma is, up to the rounding of
// a few operations, K / (10000 F) with the key K = 2126 R + 7152 G + 722 B.
// Two different keys lie at least 1 / (10000 F) apart in luma, some 3e-9 at
// the least, and lumas are below 2 (16-bit channels reach 65535 / 32768):
// the double luma's rounding, a few parts in 1e16, cannot reorder them. So
// a smaller key always has a smaller double luma, and the darkest luma of
// opaque pixels is the least double luma among the pixels of the least key;
// pixels of one key may round to different doubles, so those are rescanned.
// No integer-depth luma is -0, so equal doubles have equal bits and which of
// them comes first does not matter.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "host/host_api.h"
#include "pixel/lanes.h"
#include "pixel/unpremultiply_lanes.h"

// kTransparentStretch pixels' keys, one per 32-bit lane.
using ToneLumaKeys = Uint32Lanes16;
static_assert(kTransparentStretch == 16, "one key per lane of a stretch");

constexpr std::uint32_t kToneLumaKeyRed = 2126;
constexpr std::uint32_t kToneLumaKeyGreen = 7152;
constexpr std::uint32_t kToneLumaKeyBlue = 722;

// Whether the stretch of integer pixels is opaque throughout (the weight of
// every pixel is 1); if so, `keys` holds each pixel's key. At most
// 10000 * 65535, so a key fits 32 bits and is exact as a double.
template <typename L, typename Pixel>
bool OpaqueStretchKeys(const Pixel* stretch, ToneLumaKeys& keys) {
    static_assert(!std::is_same_v<Pixel, PF_PixelFloat>, "integer pixels only");
    ToneLumaKeys alpha, red, green, blue;
    if constexpr (std::is_same_v<Pixel, PF_Pixel8>) {
        ToneLumaKeys words;
        std::memcpy(&words, stretch, sizeof words);
        alpha = words & 0xFF;
        if (AnyWord<L>(ToneLumaKeys(alpha != 0xFF))) return false;
        red = words >> 8 & 0xFF;
        green = words >> 16 & 0xFF;
        blue = words >> 24;
    } else {
        // Two words per pixel: alpha | red << 16, then green | blue << 16.
        ToneLumaKeys first, second;
        std::memcpy(&first, stretch, sizeof first);
        std::memcpy(&second, stretch + 8, sizeof second);
        const ToneLumaKeys alpha_red =
            __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const ToneLumaKeys green_blue =
            __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
        // Full weight from 2^15 on: the weight is clamped to 1.
        alpha = alpha_red & 0x8000;
        if (AnyWord<L>(ToneLumaKeys(alpha == 0))) return false;
        red = alpha_red >> 16;
        green = green_blue & 0xFFFF;
        blue = green_blue >> 16;
    }
    keys = red * kToneLumaKeyRed + green * kToneLumaKeyGreen + blue * kToneLumaKeyBlue;
    return true;
}

// The least and the greatest key of the opaque stretches met so far.
struct ToneLumaKeyRange {
    ToneLumaKeys least = ToneLumaKeys{} + 0xFFFFFFFFu;
    ToneLumaKeys greatest = ToneLumaKeys{};
    bool met = false;

    void Add(const ToneLumaKeys& keys) {
        least = keys < least ? keys : least;
        greatest = keys > greatest ? keys : greatest;
        met = true;
    }
    std::uint32_t Least() const {
        std::uint32_t result = least[0];
        for (int i = 1; i < 16; ++i) result = least[i] < result ? least[i] : result;
        return result;
    }
    std::uint32_t Greatest() const {
        std::uint32_t result = greatest[0];
        for (int i = 1; i < 16; ++i) result = greatest[i] > result ? greatest[i] : result;
        return result;
    }
};
