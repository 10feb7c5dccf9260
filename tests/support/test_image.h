// Host images for tests: owned storage behind a PF_EffectWorld, with rows
// top-down or bottom-up (negative rowbytes) and optional padding after each
// row, filled with a marker so that writes beyond a row show.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

#include "host/host_api.h"

enum class RowOrder { TopDown, BottomUp };

// An image record over pixels owned elsewhere; every field the host would
// fill but the effects never read is zero.
inline PF_EffectWorld ImageRecord(void* data, A_long rowbytes, A_long width, A_long height,
                                  PF_WorldFlags world_flags = 0) {
    PF_EffectWorld world{};
    world.world_flags = world_flags;
    world.data = data;
    world.rowbytes = rowbytes;
    world.width = width;
    world.height = height;
    return world;
}

template <typename Pixel>
class TestImage {
public:
    TestImage(A_long width, A_long height, RowOrder order = RowOrder::TopDown, A_long padding = 0)
        : stride_(width + padding), height_(height), storage_(static_cast<std::size_t>(stride_) * height) {
        if (!storage_.empty()) std::memset(storage_.data(), 0xA5, storage_.size() * sizeof(Pixel));
        const A_long rowbytes = static_cast<A_long>(stride_ * sizeof(Pixel));
        world_.world_flags = 0;
        world_.width = width;
        world_.height = height;
        // An image without storage has no pixel data either way round.
        if (order == RowOrder::TopDown || storage_.empty()) {
            world_.data = storage_.data();
            world_.rowbytes = rowbytes;
        } else {
            world_.data = storage_.data() + static_cast<std::size_t>(stride_) * (height - 1);
            world_.rowbytes = -rowbytes;
        }
    }

    // A copy owns copied pixels: its data points into its own storage, at the
    // same place as the original's (or is null like it).
    TestImage(const TestImage& other) : stride_(other.stride_), height_(other.height_), storage_(other.storage_),
                                        world_(other.world_) {
        if (other.world_.data != nullptr) {
            const auto offset = static_cast<const Pixel*>(other.world_.data) - other.storage_.data();
            world_.data = storage_.data() + offset;
        }
    }
    TestImage& operator=(const TestImage&) = delete;

    Pixel& at(A_long x, A_long y) {
        return reinterpret_cast<Pixel*>(static_cast<char*>(world_.data) +
                                        std::int64_t{world_.rowbytes} * y)[x];
    }
    const Pixel& at(A_long x, A_long y) const { return const_cast<TestImage*>(this)->at(x, y); }

    template <typename PixelAt>
    void Fill(PixelAt&& fill) {
        for (A_long y = 0; y < world_.height; ++y)
            for (A_long x = 0; x < world_.width; ++x) at(x, y) = fill(x, y);
    }

    PF_EffectWorld* world() { return &world_; }
    const PF_EffectWorld* world() const { return &world_; }
    // The whole storage, padding included: for "nothing was written" checks.
    const std::vector<Pixel>& storage() const { return storage_; }

private:
    A_long stride_;
    A_long height_;
    std::vector<Pixel> storage_;
    PF_EffectWorld world_{};
};

// Bitwise equality: NaN equals itself, +0.0 differs from -0.0.
template <typename Pixel>
bool SameBits(const Pixel& a, const Pixel& b) {
    return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
}

template <typename Pixel>
bool SameBits(const std::vector<Pixel>& a, const std::vector<Pixel>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Pixel)) == 0;
}

template <typename Pixel>
Pixel MakePixel(double alpha, double red, double green, double blue) {
    using Channel = decltype(Pixel{}.alpha);
    return Pixel{static_cast<Channel>(alpha), static_cast<Channel>(red), static_cast<Channel>(green),
                 static_cast<Channel>(blue)};
}

// A distinct, opaque, usable pixel for every position of a small image.
template <typename Pixel>
Pixel PatternPixel(A_long x, A_long y);

template <>
inline PF_Pixel8 PatternPixel<PF_Pixel8>(A_long x, A_long y) {
    return MakePixel<PF_Pixel8>(255, (x * 7) % 256, (y * 11) % 256, (x + y) % 256);
}
template <>
inline PF_Pixel16 PatternPixel<PF_Pixel16>(A_long x, A_long y) {
    return MakePixel<PF_Pixel16>(32768, x * 97 % 32769, y * 131 % 32769, (x + y) * 53 % 32769);
}
template <>
inline PF_PixelFloat PatternPixel<PF_PixelFloat>(A_long x, A_long y) {
    return MakePixel<PF_PixelFloat>(1.0, x / 64.0, y / 64.0, (x + y) / 128.0);
}

inline std::ostream& operator<<(std::ostream& os, const PF_Pixel8& p) {
    return os << "(a " << int{p.alpha} << ", r " << int{p.red} << ", g " << int{p.green} << ", b "
              << int{p.blue} << ")";
}
inline std::ostream& operator<<(std::ostream& os, const PF_Pixel16& p) {
    return os << "(a " << p.alpha << ", r " << p.red << ", g " << p.green << ", b " << p.blue << ")";
}
inline std::ostream& operator<<(std::ostream& os, const PF_PixelFloat& p) {
    return os << "(a " << p.alpha << ", r " << p.red << ", g " << p.green << ", b " << p.blue << ")";
}
