// The pixel loop over one span of a row while the transfer is active, for
// kWidth pixels at a time: every pixel copied, and each usable one's colour
// mapped, blended by the amount, premultiplied again and stored. A group is
// read before it is written, so that source and output may be the same
// memory; a group without a usable pixel is only copied.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/blend_lanes.h"
#include "pixel/lanes.h"
#include "pixel/unpremultiply_lanes.h"

// `map(const ColorLanes<L>&)` gives the colour mapping of kWidth colours.
template <typename L, typename Pixel, typename Map>
void MapSpan(const Pixel* source, Pixel* output, std::int64_t count, const Map& map, double amount) {
    using namespace unpremultiply_lanes_detail;
    const auto map_group = [&](const Pixel* from, Pixel* to) {
        const UnpremultipliedLanes<L> colors = UnpremultiplyGroup<L>(from);
        if (!AnyLane<L>(colors.usable)) {
            std::memmove(to, from, sizeof(Pixel) * L::kWidth);
            return;
        }
        BlendAndStoreGroup<L>(from, colors, map(ColorLanes<L>{colors.red, colors.green, colors.blue}), amount, to);
    };
    std::int64_t first = 0;
    for (; first + kTransparentStretch <= count; first += kTransparentStretch) {
        if (AllTransparent<L>(source + first)) {
            std::memmove(output + first, source + first, sizeof(Pixel) * kTransparentStretch);
            continue;
        }
        for (std::int64_t group = first; group < first + kTransparentStretch; group += L::kWidth) {
            map_group(source + group, output + group);
        }
    }
    for (; first + L::kWidth <= count; first += L::kWidth) map_group(source + first, output + first);
    if (first < count) {
        const std::size_t bytes = sizeof(Pixel) * static_cast<std::size_t>(count - first);
        Pixel padded[L::kWidth] = {};
        std::memcpy(padded, source + first, bytes);
        map_group(padded, padded);
        std::memcpy(output + first, padded, bytes);
    }
}
