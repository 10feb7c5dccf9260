// The one walk over a span of pixels that every per-pixel kernel takes:
// stretches of kTransparentStretch pixels first, each either passed over
// whole when every pixel in it is transparent or taken in steps of one or
// more groups of kWidth; then the remaining whole steps; then the last few
// pixels as one step padded with transparent black.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/lanes.h"
#include "pixel/pixel_traits.h"

// Pixels looked at together for a quick test of transparency: whole regions
// are often transparent, and are then passed over at the speed of memory.
constexpr std::int64_t kTransparentStretch = 16;

// Whether each of the kTransparentStretch pixels has an alpha of 0 (+0 or -0
// for float), which the conversion always refuses. Only the stored bits are
// tested, 64 bytes at a time; a stretch that fails is converted as usual.
template <typename L, typename Pixel>
bool AllTransparent(const Pixel* pixels) {
    constexpr int kWordsPerPixel = sizeof(Pixel) / 4;
    Uint32Lanes16 alpha_mask;
    for (int i = 0; i < 16; ++i) alpha_mask[i] = i % kWordsPerPixel == 0 ? PixelTraits<Pixel>::kAlphaBits : 0;
    Uint32Lanes16 alphas{};
    for (std::size_t offset = 0; offset < kTransparentStretch * sizeof(Pixel); offset += 64) {
        Uint32Lanes16 words;
        std::memcpy(&words, reinterpret_cast<const char*>(pixels) + offset, sizeof words);
        alphas |= words & alpha_mask;
    }
    return !AnyWord<L>(alphas);
}

// transparent(first) for each stretch whose pixels are all transparent, and
// group(first) for every other step of kGroups groups of kWidth pixels,
// `first` the index of its first pixel in the span. A step longer than a
// stretch is passed over only when all its stretches are transparent. The
// last few pixels come as tail(padded, first, bytes): a copy of the `bytes`
// bytes of pixels left, padded with transparent black to a whole step, which
// the callback may overwrite. A stretch that is not all transparent is first
// offered to take_stretch(first); when that returns true, the caller has
// taken the stretch its own way and its steps are not handed out.
template <typename L, int kGroups = 1, typename Pixel, typename Transparent, typename TakeStretch, typename Group,
          typename Tail>
void WalkGroups(const Pixel* pixels, std::int64_t count, Transparent&& transparent, TakeStretch&& take_stretch,
                Group&& group, Tail&& tail) {
    constexpr std::int64_t kStep = std::int64_t{kGroups} * L::kWidth;
    constexpr std::int64_t kStretch = kStep > kTransparentStretch ? kStep : kTransparentStretch;
    static_assert(kStretch % kTransparentStretch == 0 && kStretch % kStep == 0, "whole stretches, whole steps");
    const auto all_transparent = [pixels](std::int64_t first) {
        for (std::int64_t part = first; part < first + kStretch; part += kTransparentStretch) {
            if (!AllTransparent<L>(pixels + part)) return false;
        }
        return true;
    };
    std::int64_t first = 0;
    for (; first + kStretch <= count; first += kStretch) {
        if (all_transparent(first)) {
            for (std::int64_t part = first; part < first + kStretch; part += kTransparentStretch) transparent(part);
            continue;
        }
        if (take_stretch(first)) continue;
        for (std::int64_t next = first; next < first + kStretch; next += kStep) group(next);
    }
    for (; first + kStep <= count; first += kStep) group(first);
    if (first < count) {
        const std::size_t bytes = sizeof(Pixel) * static_cast<std::size_t>(count - first);
        Pixel padded[kStep] = {};
        std::memcpy(padded, pixels + first, bytes);
        tail(padded, first, bytes);
    }
}

// The walk with no stretch taken apart.
template <typename L, int kGroups = 1, typename Pixel, typename Transparent, typename Group, typename Tail>
void WalkGroups(const Pixel* pixels, std::int64_t count, Transparent&& transparent, Group&& group, Tail&& tail) {
    WalkGroups<L, kGroups>(pixels, count, transparent, [](std::int64_t) { return false; }, group, tail);
}
