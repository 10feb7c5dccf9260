// Pixels the way the per-pixel kernels take them: a block of a row's pixels
// converted to straight colour and alpha weight, channel by channel, so that
// a kernel reads each channel of several pixels as lanes.
#pragma once

#include <cstdint>

// Pixels converted, mapped and stored together: enough to make the cost of a
// kernel call vanish, few enough that a block stays in the first-level cache.
constexpr int kBlockPixels = 64;

// Kernels work in groups of up to eight lanes; a block's channels are filled
// up to the next multiple of eight, so every group reads defined values.
constexpr int kLaneGroup = 8;
constexpr int LanesToFill(int count) {
    return (count + kLaneGroup - 1) / kLaneGroup * kLaneGroup;
}

struct ColorBlock {
    int count;         // pixels in the block, 1 to kBlockPixels
    bool any_usable;   // whether any of them is usable
    // For a usable pixel, exactly what Unpremultiply gives; a refused pixel,
    // and the filling beyond `count`, has colour 0 and weight 0, harmless to
    // kernels that compute every lane.
    double red[kBlockPixels];
    double green[kBlockPixels];
    double blue[kBlockPixels];
    double weight[kBlockPixels];
    std::uint8_t usable[kBlockPixels];  // 1 usable, 0 refused
};

// The colour mapping of a block; read only where the pixel is usable.
struct MappedBlock {
    double red[kBlockPixels];
    double green[kBlockPixels];
    double blue[kBlockPixels];
};
