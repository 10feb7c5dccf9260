// Pixels for fuzzed images: the input's bytes as raw channel values, or as
// indices into a palette of the values worth meeting often.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "host/host_api.h"
#include "tests/fuzz/exact_image.h"

// Channel values worth meeting often: edges of the scales, NaN, infinities,
// denormals, the smallest usable float alphas.
template <typename Channel>
Channel PaletteValue(std::uint8_t index) {
    if constexpr (std::is_same_v<Channel, A_u_char>) {
        static constexpr A_u_char kValues[] = {0, 1, 2, 127, 128, 254, 255};
        return kValues[index % std::size(kValues)];
    } else if constexpr (std::is_same_v<Channel, A_u_short>) {
        static constexpr A_u_short kValues[] = {0, 1, 255, 16384, 32767, 32768, 32769, 65534, 65535};
        return kValues[index % std::size(kValues)];
    } else {
        static const float kValues[] = {0.0f, -0.0f, 1.0f, 0.5f, 2.0f, -1.0f, 1e-8f, std::nextafter(1e-8f, 1.0f),
                                        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                                        std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity(),
                                        std::numeric_limits<float>::quiet_NaN(),
                                        -std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::signaling_NaN(), 3.0f, 1e30f, 0.25f};
        return kValues[index % std::size(kValues)];
    }
}

// Pixels from the input's remaining bytes, cycled, either raw or as palette
// indices; without bytes left, a fixed pattern.
class PixelSource {
public:
    PixelSource(const std::uint8_t* bytes, std::size_t size, bool palette)
        : bytes_(bytes), size_(size), palette_(palette) {}

    template <typename Pixel>
    void Fill(ExactImage& image) {
        if (!image.HasData() || !image.HasRowPixels()) return;
        using Channel = decltype(Pixel{}.alpha);
        for (A_long y = 0; y < image.world()->height; ++y) {
            for (A_long x = 0; x < image.world()->width; ++x) {
                Channel channels[4];
                for (Channel& channel : channels) {
                    if (palette_) {
                        channel = PaletteValue<Channel>(Next());
                    } else {
                        unsigned char raw[sizeof(Channel)];
                        for (unsigned char& byte : raw) byte = Next();
                        std::memcpy(&channel, raw, sizeof channel);
                    }
                }
                std::memcpy(image.PixelAt(x, y), channels, sizeof channels);
            }
        }
    }

private:
    std::uint8_t Next() {
        const std::size_t i = at_++;
        return size_ > 0 ? bytes_[i % size_] : static_cast<std::uint8_t>(i * 37 + 11);
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    bool palette_;
    std::size_t at_ = 0;
};

