// An image record together with exactly the memory it describes: `height`
// rows of `width` pixels, `rowbytes` apart, in one block allocated to the
// byte. Under AddressSanitizer every other byte is unaddressable: the
// allocator's redzones lie before and after the block, and the padding
// between rows is poisoned (as far as the shadow's 8-byte granules allow).
// Padding also holds a marker, so a write to it shows even where the poison
// cannot reach.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "tests/fuzz/fuzz_input.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define EXACT_IMAGE_POISONS 1
#endif
#endif
#ifndef EXACT_IMAGE_POISONS
#define EXACT_IMAGE_POISONS 0
#endif

struct ImageShape {
    bool null_data;
    A_long width;
    A_long height;
    A_long rowbytes;
};

// A shape within the bounds that keep a run fast. Rows lie at least a row's
// pixels apart, padded by whole channels; an image that may be read only
// may also have overlapping rows. An image of at most one row may have any
// stride, since row 0 never depends on it.
inline ImageShape ReadShape(FuzzInput& in, std::size_t pixel_bytes, std::size_t channel_bytes, A_long max_width,
                            A_long max_height, bool read_only) {
    const std::uint8_t flags = in.Byte();
    ImageShape shape{(flags & 3) == 3, in.Size(max_width), in.Size(max_height), 0};
    // Any size is safe without data; with data, rows are walked and pixels held.
    if (!shape.null_data && shape.height > max_height) shape.height %= max_height + 1;
    if (!shape.null_data && shape.height > 0 && shape.width > max_width) shape.width %= max_width + 1;

    const std::int64_t row_bytes = shape.width > 0 ? std::int64_t{shape.width} * std::int64_t(pixel_bytes) : 0;
    if (shape.height <= 1 && (flags & 4)) {
        shape.rowbytes = in.Int32();
        return shape;
    }
    std::int64_t stride = row_bytes + std::int64_t((flags >> 4) & 7) * std::int64_t(channel_bytes);
    if (read_only && (flags & 0x80)) {
        stride = std::int64_t(in.Byte() % (row_bytes / std::int64_t(channel_bytes) + 1)) * std::int64_t(channel_bytes);
    }
    shape.rowbytes = static_cast<A_long>((flags & 8) ? -stride : stride);
    return shape;
}

class ExactImage {
public:
    ExactImage(const ImageShape& shape, std::size_t pixel_bytes) : pixel_bytes_(pixel_bytes) {
        world_.width = shape.width;
        world_.height = shape.height;
        world_.rowbytes = shape.rowbytes;
        if (shape.null_data) return;
        // The block spans from the lowest row's start to the highest row's end.
        if (HasRowPixels()) {
            const std::int64_t last_row = std::int64_t{shape.rowbytes} * (shape.height - 1);
            const std::int64_t low = std::min<std::int64_t>(0, last_row);
            const std::int64_t high = std::max<std::int64_t>(0, last_row) + RowBytes();
            size_ = static_cast<std::size_t>(high - low);
            data_offset_ = static_cast<std::size_t>(-low);
        }
        block_ = static_cast<unsigned char*>(std::malloc(size_));
        FUZZ_CHECK(block_ != nullptr || size_ == 0, "out of memory for %zu bytes", size_);
        world_.data = block_ + data_offset_;
        std::memset(block_, kPaddingMarker, size_);
        is_pixel_.assign(size_, false);
        for (A_long y = 0; HasRowPixels() && y < shape.height; ++y) {
            const std::size_t start = data_offset_ + static_cast<std::size_t>(std::int64_t{shape.rowbytes} * y);
            std::fill_n(is_pixel_.begin() + static_cast<std::ptrdiff_t>(start), RowBytes(), true);
        }
        Poison();
    }
    ~ExactImage() {
        Unpoison();
        std::free(block_);
    }
    ExactImage(const ExactImage&) = delete;
    ExactImage& operator=(const ExactImage&) = delete;

    PF_EffectWorld* world() { return &world_; }
    const PF_EffectWorld* world() const { return &world_; }

    // Whether the record describes any pixel memory at all.
    bool HasRowPixels() const { return world_.width > 0 && world_.height > 0; }
    bool HasData() const { return world_.data != nullptr; }

    // For 0 <= x < width, 0 <= y < height of an image with data.
    unsigned char* PixelAt(std::int64_t x, std::int64_t y) const {
        return static_cast<unsigned char*>(world_.data) + std::int64_t{world_.rowbytes} * y +
               x * static_cast<std::int64_t>(pixel_bytes_);
    }

    // Every pixel byte, row by row.
    std::vector<unsigned char> Pixels() const {
        std::vector<unsigned char> bytes;
        if (!HasData() || !HasRowPixels()) return bytes;
        for (A_long y = 0; y < world_.height; ++y) bytes.insert(bytes.end(), PixelAt(0, y), PixelAt(0, y) + RowBytes());
        return bytes;
    }

    void SetPixels(const std::vector<unsigned char>& bytes) {
        if (!HasData() || !HasRowPixels()) return;
        for (A_long y = 0; y < world_.height; ++y) {
            std::memcpy(PixelAt(0, y), bytes.data() + RowBytes() * static_cast<std::size_t>(y), RowBytes());
        }
    }

    // Whether every byte between the rows still holds the marker.
    bool PaddingIntact() {
        Unpoison();
        bool intact = true;
        for (std::size_t i = 0; i < size_; ++i) intact = intact && (is_pixel_[i] || block_[i] == kPaddingMarker);
        Poison();
        return intact;
    }

private:
    static constexpr unsigned char kPaddingMarker = 0xCD;

    std::size_t RowBytes() const { return static_cast<std::size_t>(world_.width) * pixel_bytes_; }

    void Poison() {
#if EXACT_IMAGE_POISONS
        if (size_ == 0) return;
        ASAN_POISON_MEMORY_REGION(block_, size_);
        for (A_long y = 0; HasRowPixels() && y < world_.height; ++y) {
            ASAN_UNPOISON_MEMORY_REGION(PixelAt(0, y), RowBytes());
        }
#endif
    }
    void Unpoison() {
#if EXACT_IMAGE_POISONS
        if (size_ != 0) ASAN_UNPOISON_MEMORY_REGION(block_, size_);
#endif
    }

    std::size_t pixel_bytes_;
    PF_EffectWorld world_{};
    unsigned char* block_ = nullptr;
    std::size_t size_ = 0;
    std::size_t data_offset_ = 0;
    std::vector<bool> is_pixel_;
};
