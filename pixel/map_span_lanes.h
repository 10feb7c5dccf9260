// The pixel loop over one span of a row while the transfer is active, for
// kWidth pixels at a time: every pixel copied, and each usable one's colour
// mapped, blended by the amount, premultiplied again and stored. A group is
// read before it is written, so that source and output may be the same
// memory; a group without a usable pixel is only copied.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/blend_lanes.h"
#include "pixel/group_walk.h"
#include "pixel/lanes.h"
#include "pixel/unpremultiply_lanes.h"

// An algorithm's pixel loop over `count` pixels of a row, as its kernel
// table holds it: MapSpan with the algorithm's colour mapping.
template <typename Pixel, typename Transfer>
using MapSpanFn = void (*)(const Transfer& transfer, const Pixel* source, Pixel* output, std::int64_t count,
                           double amount);

// `map(const ColorLanes<L>&)` gives the colour mapping of kWidth colours.
template <typename L, typename Pixel, typename Map>
void MapSpan(const Pixel* source, Pixel* output, std::int64_t count, const Map& map, double amount) {
    const auto map_group = [&](const Pixel* from, Pixel* to) {
        const UnpremultipliedLanes<L> colors = UnpremultiplyGroup<L>(from);
        if (!AnyLane<L>(colors.usable)) {
            std::memmove(to, from, sizeof(Pixel) * L::kWidth);
            return;
        }
        BlendAndStoreGroup<L>(from, colors, map(ColorLanes<L>{colors.red, colors.green, colors.blue}), amount, to);
    };
    WalkGroups<L>(
        source, count,
        [&](std::int64_t first) {
            std::memmove(output + first, source + first, sizeof(Pixel) * kTransparentStretch);
        },
        [&](std::int64_t first) { map_group(source + first, output + first); },
        [&](Pixel* padded, std::int64_t first, std::size_t bytes) {
            map_group(padded, padded);
            std::memcpy(output + first, padded, bytes);
        });
}
