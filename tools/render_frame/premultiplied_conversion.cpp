#include "tools/render_frame/premultiplied_conversion.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace {

// ⌊n/d + ½⌋, exactly, for n ≥ 0 and d > 0. The largest numerator, a 16-bit
// colour times a 16-bit alpha times 32768, stays far below 2^63.
std::uint64_t RoundedRatio(std::uint64_t n, std::uint64_t d) { return (2 * n + d) / (2 * d); }

template <typename Pixel>
struct IntegerScale;
template <>
struct IntegerScale<PF_Pixel8> {
    using Channel = A_u_char;
    static constexpr std::uint64_t kFull = kPixelFullScale<PF_Pixel8>;
};
template <>
struct IntegerScale<PF_Pixel16> {
    using Channel = A_u_short;
    static constexpr std::uint64_t kFull = kPixelFullScale<PF_Pixel16>;
};

// Clamp to 0..1, then ⌊u·H + ½⌋. NaN fails both comparisons and becomes 0.
template <typename Pixel>
typename IntegerScale<Pixel>::Channel QuantizeUnit(double u) {
    const double clamped = u > 1.0 ? 1.0 : (u > 0.0 ? u : 0.0);
    constexpr double kFull = static_cast<double>(IntegerScale<Pixel>::kFull);
    return static_cast<typename IntegerScale<Pixel>::Channel>(clamped * kFull + 0.5);
}

// One file pixel (red, green, blue, alpha on the file's scale) as a host
// pixel. `premultiply` says whether the file's colour is straight.
template <typename Pixel>
Pixel ToHostPixel(const float* samples, SampleType type, bool premultiply) {
    Pixel pixel{};
    const float alpha = samples[3];
    if (type == SampleType::Float) {
        auto colour = [&](float value) -> double {
            return premultiply ? static_cast<double>(value) * static_cast<double>(alpha) : value;
        };
        if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
            // Premultiplied samples pass bit for bit, whatever their value.
            pixel.alpha = alpha;
            pixel.red = premultiply ? static_cast<float>(colour(samples[0])) : samples[0];
            pixel.green = premultiply ? static_cast<float>(colour(samples[1])) : samples[1];
            pixel.blue = premultiply ? static_cast<float>(colour(samples[2])) : samples[2];
        } else {
            pixel.alpha = QuantizeUnit<Pixel>(alpha);
            pixel.red = QuantizeUnit<Pixel>(colour(samples[0]));
            pixel.green = QuantizeUnit<Pixel>(colour(samples[1]));
            pixel.blue = QuantizeUnit<Pixel>(colour(samples[2]));
        }
        return pixel;
    }

    // Integer samples are whole numbers on the file's scale.
    const std::uint64_t file_full = type == SampleType::UInt8 ? 255 : 65535;
    const std::uint64_t a = static_cast<std::uint64_t>(alpha);
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        const double full = static_cast<double>(file_full);
        auto colour = [&](float c) -> float {
            return static_cast<float>(premultiply ? static_cast<double>(c) * static_cast<double>(a) / (full * full)
                                                  : static_cast<double>(c) / full);
        };
        pixel.alpha = static_cast<float>(static_cast<double>(a) / full);
        pixel.red = colour(samples[0]);
        pixel.green = colour(samples[1]);
        pixel.blue = colour(samples[2]);
    } else {
        using Channel = typename IntegerScale<Pixel>::Channel;
        constexpr std::uint64_t kHostFull = IntegerScale<Pixel>::kFull;
        auto colour = [&](float sample) -> Channel {
            const std::uint64_t c = static_cast<std::uint64_t>(sample);
            return static_cast<Channel>(premultiply ? RoundedRatio(c * a * kHostFull, file_full * file_full)
                                                    : RoundedRatio(c * kHostFull, file_full));
        };
        pixel.alpha = static_cast<Channel>(RoundedRatio(a * kHostFull, file_full));
        pixel.red = colour(samples[0]);
        pixel.green = colour(samples[1]);
        pixel.blue = colour(samples[2]);
    }
    return pixel;
}

template <typename Pixel>
void FillHostPixels(const FileImage& file, std::vector<Pixel>& pixels) {
    const bool premultiply = file.alpha == AlphaForm::Straight;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = ToHostPixel<Pixel>(&file.rgba[i * 4], file.type, premultiply);
    }
}

// One integer host pixel as straight samples on the file's scale.
template <typename Pixel>
void ToStraightSamples(const Pixel& pixel, std::uint64_t file_full, float* samples) {
    constexpr std::uint64_t kHostFull = IntegerScale<Pixel>::kFull;
    // A 16-bit alpha above full scale is full, as the effects read it.
    const std::uint64_t alpha = std::min<std::uint64_t>(pixel.alpha, kHostFull);
    auto colour = [&](std::uint64_t premultiplied) -> float {
        if (alpha == 0) return 0.0f;
        return static_cast<float>(RoundedRatio(std::min(premultiplied, alpha) * file_full, alpha));
    };
    samples[0] = colour(pixel.red);
    samples[1] = colour(pixel.green);
    samples[2] = colour(pixel.blue);
    samples[3] = static_cast<float>(RoundedRatio(alpha * file_full, kHostFull));
}

}  // namespace

SampleType FileTypeFor(BitDepth depth) {
    switch (depth) {
        case BitDepth::Eight: return SampleType::UInt8;
        case BitDepth::Sixteen: return SampleType::UInt16;
        case BitDepth::Float: return SampleType::Float;
    }
    return SampleType::Float;
}

HostImage ToHostImage(const FileImage& file, BitDepth depth) {
    HostImage image(depth, file.width, file.height);
    switch (depth) {
        case BitDepth::Eight: FillHostPixels(file, image.Pixels<PF_Pixel8>()); break;
        case BitDepth::Sixteen: FillHostPixels(file, image.Pixels<PF_Pixel16>()); break;
        case BitDepth::Float: FillHostPixels(file, image.Pixels<PF_PixelFloat>()); break;
    }
    return image;
}

FileImage ToFileImage(const HostImage& image) {
    FileImage file;
    file.width = image.width();
    file.height = image.height();
    file.type = FileTypeFor(image.depth());
    file.rgba.resize(std::size_t(file.width) * std::size_t(file.height) * 4);
    switch (image.depth()) {
        case BitDepth::Eight: {
            file.alpha = AlphaForm::Straight;
            const std::vector<PF_Pixel8>& pixels = image.Pixels<PF_Pixel8>();
            for (std::size_t i = 0; i < pixels.size(); ++i) ToStraightSamples(pixels[i], 255, &file.rgba[i * 4]);
            break;
        }
        case BitDepth::Sixteen: {
            file.alpha = AlphaForm::Straight;
            const std::vector<PF_Pixel16>& pixels = image.Pixels<PF_Pixel16>();
            for (std::size_t i = 0; i < pixels.size(); ++i) ToStraightSamples(pixels[i], 65535, &file.rgba[i * 4]);
            break;
        }
        case BitDepth::Float: {
            // Float files hold premultiplied colour, as the host does: no
            // division by an alpha that may be 0, negative or above 1.
            file.alpha = AlphaForm::Premultiplied;
            const std::vector<PF_PixelFloat>& pixels = image.Pixels<PF_PixelFloat>();
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                float* samples = &file.rgba[i * 4];
                samples[0] = pixels[i].red;
                samples[1] = pixels[i].green;
                samples[2] = pixels[i].blue;
                samples[3] = pixels[i].alpha;
            }
            break;
        }
    }
    return file;
}
