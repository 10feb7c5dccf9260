// An image that the stand-in host owns, in the host's pixel record of one
// depth, rows packed top-down. The module sees it through an image record
// made by World(), which points into this storage.
#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "host/host_api.h"
#include "tools/render_frame/render_choices.h"

class HostImage {
public:
    // Every pixel transparent black.
    HostImage(BitDepth depth, A_long width, A_long height);

    BitDepth depth() const { return depth_; }
    A_long width() const { return width_; }
    A_long height() const { return height_; }

    // The pixels in the record of this image's depth; asking for another
    // record is a programming error and throws std::bad_variant_access.
    template <typename Pixel>
    std::vector<Pixel>& Pixels() { return std::get<std::vector<Pixel>>(pixels_); }
    template <typename Pixel>
    const std::vector<Pixel>& Pixels() const { return std::get<std::vector<Pixel>>(pixels_); }

    // Row `y`, as many pixels as the image is wide.
    template <typename Pixel>
    Pixel* Row(A_long y) { return Pixels<Pixel>().data() + std::size_t(y) * std::size_t(width_); }
    template <typename Pixel>
    const Pixel* Row(A_long y) const { return Pixels<Pixel>().data() + std::size_t(y) * std::size_t(width_); }

    // 16-bit images carry the deep flag, as the host marks them.
    PF_EffectWorld World();

private:
    BitDepth depth_;
    A_long width_;
    A_long height_;
    std::variant<std::vector<PF_Pixel8>, std::vector<PF_Pixel16>, std::vector<PF_PixelFloat>> pixels_;
};
