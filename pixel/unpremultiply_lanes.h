// The conversion of kWidth pixels to straight colour and an alpha weight, by
// their record's traits (pixel_traits.h), and the usable groups of a span in
// the one walk over it.
#pragma once

#include <cstdint>

#include "pixel/group_walk.h"
#include "pixel/lanes.h"
#include "pixel/pixel_lanes.h"
#include "pixel/pixel_traits.h"

template <typename L>
UnpremultipliedLanes<L> NoneUsable() {
    const typename L::Real zero = Splat<L>(0.0);
    return {zero, zero, zero, zero, zero != zero};
}

// A group without a usable pixel, as often whole regions are, skips the
// arithmetic.
template <typename L, typename Pixel>
UnpremultipliedLanes<L> UnpremultiplyGroup(const Pixel* pixels) {
    using Traits = PixelTraits<Pixel>;
    const auto stored = LoadPixelLanes<L>(pixels);
    if (!AnyLane<L>(Traits::template MayBeUsable<L>(stored))) return NoneUsable<L>();
    return Traits::template Unpremultiply<L>(stored);
}

// visit(lanes, first) for each group of kWidth pixels of the span, from its
// first pixel on, that holds a usable pixel: `lanes` are the group's
// conversions, `first` the index of its first pixel. Lanes past the end of
// the span are refused pixels. A stretch of kTransparentStretch pixels that
// is not all transparent is first offered to take_stretch(pixels of the
// stretch); when that returns true, the pass has taken the stretch its own
// way and its groups are not visited.
template <typename L, typename Pixel, typename Visit, typename TakeStretch>
void ForEachUsableGroup(const Pixel* pixels, std::int64_t count, Visit&& visit, TakeStretch&& take_stretch) {
    const auto visit_group = [&](std::int64_t first) {
        const UnpremultipliedLanes<L> lanes = UnpremultiplyGroup<L>(pixels + first);
        if (AnyLane<L>(lanes.usable)) visit(lanes, first);
    };
    WalkGroups<L>(
        pixels, count, [](std::int64_t) {}, [&](std::int64_t first) { return take_stretch(pixels + first); },
        visit_group,
        [&](const Pixel* padded, std::int64_t first, std::size_t) {
            const UnpremultipliedLanes<L> lanes = UnpremultiplyGroup<L>(padded);
            if (AnyLane<L>(lanes.usable)) visit(lanes, first);
        });
}

template <typename L, typename Pixel, typename Visit>
void ForEachUsableGroup(const Pixel* pixels, std::int64_t count, Visit&& visit) {
    ForEachUsableGroup<L>(pixels, count, visit, [](const Pixel*) { return false; });
}
