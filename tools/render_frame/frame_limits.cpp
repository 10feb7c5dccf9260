/*
 * Guards against frames too large for the host or for the machine. CheckImageSize tests one
 * image's sides against kLargestSide. CheckFramesFitMemory adds up the bytes of the three frames
 * at the render depth and compares the total with physical memory.
 */
#include "tools/render_frame/frame_limits.h"

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

#include "host/host_api.h"

namespace {

std::string Gibibytes(double bytes) {
    char text[32];
    // Binary gibibytes to one decimal place: 1610612736 bytes prints as 1.5 GiB.
    std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * 1024.0 * 1024.0));
    return text;
}

std::string SizeText(FrameSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

double FrameBytes(BitDepth depth, FrameSize size) {
    // Computed in double, since 30000 x 30000 float pixels of 16 bytes each come to 14.4e9 bytes,
    // beyond 32-bit integers.
    return double(size.width) * double(size.height) * double(HostPixelBytes(depth));
}

}  // namespace

std::size_t HostPixelBytes(BitDepth depth) {
    switch (depth) {
        case BitDepth::Eight: return sizeof(PF_Pixel8);
        case BitDepth::Sixteen: return sizeof(PF_Pixel16);
        case BitDepth::Float: return sizeof(PF_PixelFloat);
    }
    return sizeof(PF_PixelFloat);
}

void CheckImageSize(const std::string& path, const std::string& role, long long width, long long height) {
    // Only the upper bound is tested. The sides arrive as long long, so header values beyond
    // A_long compare without narrowing.
    if (width > kLargestSide || height > kLargestSide) {
        throw std::runtime_error("cannot read the " + role + " '" + path + "': it is " + std::to_string(width) +
                                 " x " + std::to_string(height) + " pixels, and the host's layers reach at most " +
                                 std::to_string(kLargestSide) + " pixels either way");
    }
}

void CheckFramesFitMemory(BitDepth depth, FrameSize source, FrameSize reference, FrameSize output) {
    const double needed = FrameBytes(depth, source) + FrameBytes(depth, reference) + FrameBytes(depth, output);
    const double memory = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    // This compares against installed physical memory, not free memory, and the test applies only
    // when that product is positive.
    if (memory > 0 && needed > memory) {
        throw std::runtime_error("the " + std::to_string(Bits(depth)) + "-bit frames (source " + SizeText(source) +
                                 ", reference " + SizeText(reference) + ", output " + SizeText(output) + ") need " +
                                 Gibibytes(needed) + ", more than this machine's " + Gibibytes(memory) +
                                 " of memory");
    }
}
