// An image as a file holds it, before any of the host's conversions.
#pragma once

#include <cstddef>
#include <vector>

// How the file stores each sample.
enum class SampleType { UInt8, UInt16, Float };

// What the file's alpha means. Integer files normally carry straight colour
// (PNG always does); EXR files carry premultiplied colour; a TIFF file says
// which it holds. A file without alpha is opaque.
enum class AlphaForm { Opaque, Straight, Premultiplied };

struct FileImage {
    int width = 0;
    int height = 0;
    SampleType type = SampleType::UInt8;
    AlphaForm alpha = AlphaForm::Opaque;
    // Red, green, blue, alpha for each pixel, rows top-down, on the file's
    // own scale: whole numbers 0..255 or 0..65535 in integer files, the
    // stored value in float files. An opaque image's alpha is full scale.
    std::vector<float> rgba;

    float* Pixel(int x, int y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
    const float* Pixel(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

// The sample value that means "full": 255, 65535 or 1.0.
inline float FullScale(SampleType type) {
    switch (type) {
        case SampleType::UInt8: return 255.0f;
        case SampleType::UInt16: return 65535.0f;
        case SampleType::Float: return 1.0f;
    }
    return 1.0f;
}
