// How every statistics pass walks its one image: the whole image in its own
// coordinates, row by row, each row's pixels converted to straight colour
// and alpha weight a block at a time. The output origin plays no part.
#pragma once

#include <algorithm>

#include "host/host_api.h"
#include "pixel/color_block.h"
#include "pixel/image_rows.h"
#include "pixel/row_loop.h"

// visit(const ColorBlock&) for each block of a row that holds a usable pixel;
// blocks come in pixel order, and a visitor takes their usable pixels in
// order. An image without data is not walked and abort is not polled.
template <typename Pixel, typename VisitBlock>
PF_Err WalkUsableBlocks(const PF_InData& in_data, const PF_EffectWorld& image,
                        void (*unpremultiply)(const Pixel*, int, ColorBlock&), VisitBlock&& visit) {
    if (image.data == nullptr) return PF_Err_NONE;
    ColorBlock block;
    return ForEachRowPollingAbort(in_data, image.height, [&](A_long y) {
        const Pixel* const row = ImageRow<const Pixel>(image, y);
        for (A_long first = 0; first < image.width; first += kBlockPixels) {
            unpremultiply(row + first, static_cast<int>(std::min<A_long>(kBlockPixels, image.width - first)), block);
            if (block.any_usable) visit(block);
        }
    });
}
