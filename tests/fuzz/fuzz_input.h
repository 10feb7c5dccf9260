// Reading a fuzzer's input as the values a host hands over: front to back,
// zeros once it runs out, so that every input, however short, is a case.
// Seeds can be written by hand in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "host/host_api.h"

// An invariant that fails ends the run as a crash, which the fuzzer saves.
#define FUZZ_CHECK(condition, ...)                                                               \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n  ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                   \
            std::fprintf(stderr, "\n");                                                          \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

    template <typename T>
    T Raw() {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& byte : bytes) byte = Byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    A_long Int32() { return Raw<A_long>(); }

    // What is left, for pixels; may be empty.
    const std::uint8_t* rest() const { return data_ + at_; }
    std::size_t rest_size() const { return size_ - at_; }

    // An image size: mostly 0..max, also negative (down to the most
    // negative), and large, which only an image without rows may keep.
    A_long Size(A_long max) {
        const std::uint8_t mode = Byte();
        if (mode < 0x80) return mode % (max + 1);
        if (mode < 0xC0) return -static_cast<A_long>(mode - 0x7F);
        constexpr A_long kLowest = std::numeric_limits<A_long>::min();
        constexpr A_long kHighest = std::numeric_limits<A_long>::max();
        if (mode < 0xE0) return (mode & 1) ? kLowest : (Int32() | kLowest);
        return (mode & 1) ? kHighest : (Int32() & kHighest);
    }

    // An output origin: small, any, or at either 32-bit extreme.
    A_long Origin() {
        switch (Byte() & 3) {
            case 0: return static_cast<std::int8_t>(Byte());
            case 1: return Int32();
            case 2: return std::numeric_limits<A_long>::min() + Byte();
            default: return std::numeric_limits<A_long>::max() - Byte();
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};
