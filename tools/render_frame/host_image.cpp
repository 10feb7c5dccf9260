/*
 * Allocates a host image's pixels in the vector type of its depth and builds the PF_EffectWorld
 * records that describe them.
 */
#include "tools/render_frame/host_image.h"

namespace {

template <typename Pixel>
PF_EffectWorld WorldOf(std::vector<Pixel>& pixels, A_long width, A_long height, PF_WorldFlags flags) {
    PF_EffectWorld world{};
    world.world_flags = flags;
    world.data = pixels.data();
    // Rows are packed with no padding: a 100-pixel-wide 8-bit row is 400 bytes.
    world.rowbytes = static_cast<A_long>(width * sizeof(Pixel));
    world.width = width;
    world.height = height;
    return world;
}

}  // namespace

HostImage::HostImage(BitDepth depth, A_long width, A_long height) : depth_(depth), width_(width), height_(height) {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    switch (depth) {
        // Value-initialised pixels, so every channel starts at zero.
        case BitDepth::Eight: pixels_ = std::vector<PF_Pixel8>(count, PF_Pixel8{}); break;
        case BitDepth::Sixteen: pixels_ = std::vector<PF_Pixel16>(count, PF_Pixel16{}); break;
        case BitDepth::Float: pixels_ = std::vector<PF_PixelFloat>(count, PF_PixelFloat{}); break;
    }
}

PF_EffectWorld HostImage::World() {
    switch (depth_) {
        case BitDepth::Eight: return WorldOf(Pixels<PF_Pixel8>(), width_, height_, 0);
        // Only the 16-bit world carries PF_WorldFlag_DEEP; 8-bit and float worlds get no flag
        // here.
        case BitDepth::Sixteen: return WorldOf(Pixels<PF_Pixel16>(), width_, height_, PF_WorldFlag_DEEP);
        case BitDepth::Float: return WorldOf(Pixels<PF_PixelFloat>(), width_, height_, 0);
    }
    return PF_EffectWorld{};
}
