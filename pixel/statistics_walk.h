// How every statistics pass walks its one image: the whole image in its own
// coordinates, row by row, each usable pixel handed on with its straight
// colour and alpha weight. The output origin plays no part.
#pragma once

#include "host/host_api.h"
#include "pixel/image_rows.h"
#include "pixel/row_loop.h"
#include "pixel/unpremultiply.h"

// visit(const StraightColor&, double weight) for each usable pixel.
// An image without data is not walked and abort is not polled.
template <typename Pixel, typename Visit>
PF_Err WalkUsablePixels(const PF_InData& in_data, const PF_EffectWorld& image, Visit&& visit) {
    if (image.data == nullptr) return PF_Err_NONE;
    return ForEachRowPollingAbort(in_data, image.height, [&](A_long y) {
        const Pixel* const row = ImageRow<const Pixel>(image, y);
        for (A_long x = 0; x < image.width; ++x) {
            StraightColor color;
            double weight;
            if (Unpremultiply(row[x], color, weight)) visit(color, weight);
        }
    });
}
