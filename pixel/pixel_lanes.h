// Reading and writing kWidth consecutive host pixels as lanes: each channel
// of the pixels in a register of its own, in pixel order.
#pragma once

#include <cstring>
#include <utility>

#include "host/host_api.h"
#include "pixel/lanes.h"

// The stored channels of 8-bit and 16-bit pixels, as integers.
template <typename L>
struct IntegerChannelLanes {
    typename L::Int32 alpha, red, green, blue;
};

// The stored channels of float pixels, bits unchanged.
template <typename L>
struct FloatChannelLanes {
    typename L::Float alpha, red, green, blue;
};

namespace pixel_lanes_detail {

template <typename L>
using Lanes = std::make_integer_sequence<int, L::kWidth>;

// Channel c of pixel i is element 4i + c of the channels in memory order.
template <int kChannel, typename Vector, int... I>
auto PickChannel(Vector first, Vector second, std::integer_sequence<int, I...>) {
    return __builtin_shufflevector(first, second, (4 * I + kChannel)...);
}

template <int kParity, typename Vector, int... I>
auto PickEverySecond(Vector words, std::integer_sequence<int, I...>) {
    return __builtin_shufflevector(words, words, (2 * I + kParity)...);
}

// first[0], second[0], first[1], second[1], ...
template <int kWidth, typename Vector, int... I>
auto Interleave(Vector first, Vector second, std::integer_sequence<int, I...>) {
    return __builtin_shufflevector(first, second, (I % 2 == 0 ? I / 2 : kWidth + I / 2)...);
}

// Pixels `kFirstPixel` on, as four floats each, from two registers holding
// two channels of every pixel each: alpha and red in one, green and blue in
// the other, interleaved.
template <int kWidth, int kFirstPixel, typename Vector, int... I>
auto PixelsFromPairs(Vector alpha_red, Vector green_blue, std::integer_sequence<int, I...>) {
    return __builtin_shufflevector(alpha_red, green_blue,
                                   ((I % 4 < 2 ? 0 : 2 * kWidth) + 2 * (kFirstPixel + I / 4) + I % 2)...);
}

}  // namespace pixel_lanes_detail

// A PF_Pixel8 is the little-endian word alpha | red << 8 | green << 16 | blue << 24.
template <typename L>
IntegerChannelLanes<L> LoadPixelLanes(const PF_Pixel8* pixels) {
    typename L::Uint32 words;
    std::memcpy(&words, pixels, sizeof words);
    using Int32 = typename L::Int32;
    return {Int32(words & 0xFF), Int32(words >> 8 & 0xFF), Int32(words >> 16 & 0xFF), Int32(words >> 24)};
}

template <typename L>
void StorePixelLanes(PF_Pixel8* pixels, const IntegerChannelLanes<L>& channels) {
    using Uint32 = typename L::Uint32;
    const Uint32 words = Uint32(channels.alpha) | Uint32(channels.red) << 8 | Uint32(channels.green) << 16 |
                         Uint32(channels.blue) << 24;
    std::memcpy(pixels, &words, sizeof words);
}

// A PF_Pixel16 is two words: alpha | red << 16, then green | blue << 16.
template <typename L>
IntegerChannelLanes<L> LoadPixelLanes(const PF_Pixel16* pixels) {
    using namespace pixel_lanes_detail;
    typename L::Uint32Pair words;
    std::memcpy(&words, pixels, sizeof words);
    const typename L::Uint32 alpha_red = PickEverySecond<0>(words, Lanes<L>{});
    const typename L::Uint32 green_blue = PickEverySecond<1>(words, Lanes<L>{});
    using Int32 = typename L::Int32;
    return {Int32(alpha_red & 0xFFFF), Int32(alpha_red >> 16), Int32(green_blue & 0xFFFF), Int32(green_blue >> 16)};
}

template <typename L>
void StorePixelLanes(PF_Pixel16* pixels, const IntegerChannelLanes<L>& channels) {
    using namespace pixel_lanes_detail;
    using Uint32 = typename L::Uint32;
    const Uint32 alpha_red = Uint32(channels.alpha) | Uint32(channels.red) << 16;
    const Uint32 green_blue = Uint32(channels.green) | Uint32(channels.blue) << 16;
    const typename L::Uint32Pair words =
        Interleave<L::kWidth>(alpha_red, green_blue, std::make_integer_sequence<int, 2 * L::kWidth>{});
    std::memcpy(pixels, &words, sizeof words);
}

template <typename L>
FloatChannelLanes<L> LoadPixelLanes(const PF_PixelFloat* pixels) {
    using namespace pixel_lanes_detail;
    typename L::FloatPair first, second;  // pixels 0 to kWidth/2 - 1, and the rest
    std::memcpy(&first, pixels, sizeof first);
    std::memcpy(&second, pixels + L::kWidth / 2, sizeof second);
    return {PickChannel<0>(first, second, Lanes<L>{}), PickChannel<1>(first, second, Lanes<L>{}),
            PickChannel<2>(first, second, Lanes<L>{}), PickChannel<3>(first, second, Lanes<L>{})};
}

template <typename L>
void StorePixelLanes(PF_PixelFloat* pixels, const FloatChannelLanes<L>& channels) {
    using namespace pixel_lanes_detail;
    constexpr int kWidth = L::kWidth;
    const auto pairs = std::make_integer_sequence<int, 2 * kWidth>{};
    const typename L::FloatPair alpha_red = Interleave<kWidth>(channels.alpha, channels.red, pairs);
    const typename L::FloatPair green_blue = Interleave<kWidth>(channels.green, channels.blue, pairs);
    const typename L::FloatPair first = PixelsFromPairs<kWidth, 0>(alpha_red, green_blue, pairs);
    const typename L::FloatPair second = PixelsFromPairs<kWidth, kWidth / 2>(alpha_red, green_blue, pairs);
    std::memcpy(pixels, &first, sizeof first);
    std::memcpy(pixels + kWidth / 2, &second, sizeof second);
}
