// Addressing the rows of a host image.
#pragma once

#include <cstdint>

#include "host/host_api.h"

// Row y starts rowbytes * y bytes after data, the product in 64 bits so that
// negative strides and tall images address correctly.
template <typename Pixel>
Pixel* ImageRow(const PF_EffectWorld& image, std::int64_t y) {
    char* const first_row = static_cast<char*>(image.data);
    return reinterpret_cast<Pixel*>(first_row + static_cast<std::int64_t>(image.rowbytes) * y);
}

// Any negative size passes: it then simply yields no rows or no pixels.
inline bool HasPixels(const PF_EffectWorld& image) {
    return image.data != nullptr && image.width != 0 && image.height != 0;
}
