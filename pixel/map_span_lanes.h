// The pixel loop over one span of a row while the transfer is active, for
// one or more groups of kWidth pixels at a time: every pixel copied, and
// each usable one's colour mapped, blended by the amount, premultiplied again
// and stored. A group is read before it is written, so that source and
// output may be the same memory; a group without a usable pixel is only
// copied.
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

// `map_groups(colors, emit)` maps kGroups groups of kWidth colours at once
// (colors: an array of UnpremultipliedLanes<L>, read for their colours), so
// that a mapping can work on independent groups side by side, and hands each
// group's mapped ColorLanes<L> to emit(g, mapped), which blends and stores it
// at once. The groups of a step are all read before any is written; groups
// never overlap, so source and output may still be the same memory. A group
// without a usable pixel is mapped with the others but only copied.
template <typename L, int kGroups, typename Pixel, typename MapGroups>
void MapSpanInGroups(const Pixel* source, Pixel* output, std::int64_t count, const MapGroups& map_groups,
                     double amount) {
    constexpr std::int64_t kStep = std::int64_t{kGroups} * L::kWidth;
    const auto map_step = [&](const Pixel* from, Pixel* to) {
        UnpremultipliedLanes<L> colors[kGroups];
        bool any_usable = false;
        for (int g = 0; g < kGroups; ++g) {
            colors[g] = UnpremultiplyGroup<L>(from + g * L::kWidth);
            any_usable = any_usable || AnyLane<L>(colors[g].usable);
        }
        if (!any_usable) {
            std::memmove(to, from, sizeof(Pixel) * kStep);
            return;
        }
        map_groups(colors, [&](int g, const ColorLanes<L>& mapped) {
            const Pixel* const group_from = from + g * L::kWidth;
            Pixel* const group_to = to + g * L::kWidth;
            if (!AnyLane<L>(colors[g].usable)) {
                std::memmove(group_to, group_from, sizeof(Pixel) * L::kWidth);
            } else {
                BlendAndStoreGroup<L>(group_from, colors[g], mapped, amount, group_to);
            }
        });
    };
    WalkGroups<L, kGroups>(
        source, count,
        [&](std::int64_t first) {
            std::memmove(output + first, source + first, sizeof(Pixel) * kTransparentStretch);
        },
        [&](std::int64_t first) { map_step(source + first, output + first); },
        [&](Pixel* padded, std::int64_t first, std::size_t bytes) {
            map_step(padded, padded);
            std::memcpy(output + first, padded, bytes);
        });
}

// `map(const ColorLanes<L>&)` gives the colour mapping of kWidth colours.
template <typename L, typename Pixel, typename Map>
void MapSpan(const Pixel* source, Pixel* output, std::int64_t count, const Map& map, double amount) {
    MapSpanInGroups<L, 1>(
        source, output, count,
        [&map](const UnpremultipliedLanes<L> (&colors)[1], const auto& emit) {
            emit(0, map(ColorLanes<L>{colors[0].red, colors[0].green, colors[0].blue}));
        },
        amount);
}
