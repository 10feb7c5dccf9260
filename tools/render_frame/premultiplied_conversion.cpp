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

// The whole-number scale of each integer file sample type, as a constant,
// so that every division by it compiles to a multiplication.
template <SampleType kType>
constexpr std::uint64_t kFileFull = kType == SampleType::UInt8 ? 255 : 65535;

// One file pixel (red, green, blue, alpha on the file's scale) as a host
// pixel. `premultiply` says whether the file's colour is straight.
template <typename Pixel, SampleType kType>
Pixel ToHostPixel(const float* samples, bool premultiply) {
    Pixel pixel{};
    const float alpha = samples[3];
    if constexpr (kType == SampleType::Float) {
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
    } else {
        // Integer samples are whole numbers on the file's scale.
        constexpr std::uint64_t file_full = kFileFull<kType>;
        const std::uint64_t a = static_cast<std::uint64_t>(alpha);
        if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
            constexpr double full = static_cast<double>(file_full);
            auto colour = [&](float c) -> float {
                return static_cast<float>(premultiply
                                              ? static_cast<double>(c) * static_cast<double>(a) / (full * full)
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
}

template <typename Pixel, SampleType kType>
void ToHostPixels(const float* rgba, std::size_t count, bool premultiply, Pixel* pixels) {
    for (std::size_t i = 0; i < count; ++i) pixels[i] = ToHostPixel<Pixel, kType>(&rgba[i * 4], premultiply);
}

template <typename Pixel>
void ToHostPixels(const float* rgba, std::size_t count, SampleType type, bool premultiply, Pixel* pixels) {
    switch (type) {
        case SampleType::UInt8: ToHostPixels<Pixel, SampleType::UInt8>(rgba, count, premultiply, pixels); break;
        case SampleType::UInt16: ToHostPixels<Pixel, SampleType::UInt16>(rgba, count, premultiply, pixels); break;
        case SampleType::Float: ToHostPixels<Pixel, SampleType::Float>(rgba, count, premultiply, pixels); break;
    }
}

// One integer host pixel as straight samples on the file's scale.
template <typename Pixel, std::uint64_t kFileScale>
void ToStraightSamples(const Pixel& pixel, float* samples) {
    constexpr std::uint64_t kHostFull = IntegerScale<Pixel>::kFull;
    // A 16-bit alpha above full scale is full, as the effects read it.
    const std::uint64_t alpha = std::min<std::uint64_t>(pixel.alpha, kHostFull);
    auto colour = [&](std::uint64_t premultiplied) -> float {
        if (alpha == 0) return 0.0f;
        // The same ratio; with a constant divisor when opaque, the common case.
        if (alpha == kHostFull) {
            return static_cast<float>(RoundedRatio(std::min(premultiplied, kHostFull) * kFileScale, kHostFull));
        }
        return static_cast<float>(RoundedRatio(std::min(premultiplied, alpha) * kFileScale, alpha));
    };
    samples[0] = colour(pixel.red);
    samples[1] = colour(pixel.green);
    samples[2] = colour(pixel.blue);
    samples[3] = static_cast<float>(RoundedRatio(alpha * kFileScale, kHostFull));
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

void ToHostRow(const float* rgba, SampleType type, AlphaForm alpha, HostImage& image, A_long y) {
    const bool premultiply = alpha == AlphaForm::Straight;
    const std::size_t width = std::size_t(image.width());
    switch (image.depth()) {
        case BitDepth::Eight: ToHostPixels(rgba, width, type, premultiply, image.Row<PF_Pixel8>(y)); break;
        case BitDepth::Sixteen: ToHostPixels(rgba, width, type, premultiply, image.Row<PF_Pixel16>(y)); break;
        case BitDepth::Float: ToHostPixels(rgba, width, type, premultiply, image.Row<PF_PixelFloat>(y)); break;
    }
}

void ToFileRow(const HostImage& image, A_long y, float* rgba) {
    const std::size_t width = std::size_t(image.width());
    switch (image.depth()) {
        case BitDepth::Eight: {
            const PF_Pixel8* pixels = image.Row<PF_Pixel8>(y);
            for (std::size_t i = 0; i < width; ++i) ToStraightSamples<PF_Pixel8, 255>(pixels[i], &rgba[i * 4]);
            break;
        }
        case BitDepth::Sixteen: {
            const PF_Pixel16* pixels = image.Row<PF_Pixel16>(y);
            for (std::size_t i = 0; i < width; ++i) ToStraightSamples<PF_Pixel16, 65535>(pixels[i], &rgba[i * 4]);
            break;
        }
        case BitDepth::Float: {
            // Float files hold premultiplied colour, as the host does: no
            // division by an alpha that may be 0, negative or above 1.
            const PF_PixelFloat* pixels = image.Row<PF_PixelFloat>(y);
            for (std::size_t i = 0; i < width; ++i) {
                float* samples = &rgba[i * 4];
                samples[0] = pixels[i].red;
                samples[1] = pixels[i].green;
                samples[2] = pixels[i].blue;
                samples[3] = pixels[i].alpha;
            }
            break;
        }
    }
}

AlphaForm FileAlphaFor(BitDepth depth) {
    return depth == BitDepth::Float ? AlphaForm::Premultiplied : AlphaForm::Straight;
}

namespace {

template <typename Pixel>
bool EveryPixelFull(const std::vector<Pixel>& pixels, decltype(Pixel::alpha) full) {
    return std::all_of(pixels.begin(), pixels.end(), [&](const Pixel& p) { return p.alpha >= full; });
}

}  // namespace

bool EveryPixelOpaque(const HostImage& image) {
    switch (image.depth()) {
        // An integer alpha at or above full scale is written as full.
        case BitDepth::Eight: return EveryPixelFull(image.Pixels<PF_Pixel8>(), A_u_char(255));
        case BitDepth::Sixteen: return EveryPixelFull(image.Pixels<PF_Pixel16>(), A_u_short(32768));
        // Float alpha is written as it is: only exactly 1 is full.
        case BitDepth::Float: {
            const std::vector<PF_PixelFloat>& pixels = image.Pixels<PF_PixelFloat>();
            return std::all_of(pixels.begin(), pixels.end(), [](const PF_PixelFloat& p) { return p.alpha == 1.0f; });
        }
    }
    return false;
}

HostImage ToHostImage(const FileImage& file, BitDepth depth) {
    HostImage image(depth, file.width, file.height);
    for (A_long y = 0; y < file.height; ++y) ToHostRow(file.Pixel(0, y), file.type, file.alpha, image, y);
    return image;
}

FileImage ToFileImage(const HostImage& image) {
    FileImage file;
    file.width = image.width();
    file.height = image.height();
    file.type = FileTypeFor(image.depth());
    file.alpha = FileAlphaFor(image.depth());
    file.rgba.resize(std::size_t(file.width) * std::size_t(file.height) * 4);
    for (A_long y = 0; y < file.height; ++y) ToFileRow(image, y, file.Pixel(0, y));
    return file;
}
