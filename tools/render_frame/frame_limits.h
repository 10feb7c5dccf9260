// The largest frames the tool renders, checked from the files' headers and
// the arguments before any pixel memory is allocated.
#pragma once

#include <string>

#include "host/host_api.h"
#include "tools/render_frame/render_choices.h"

// The host's layers reach 30000 pixels either way.
constexpr A_long kLargestSide = 30000;

// Throws std::runtime_error when the image read as `role` from `path` is
// wider or taller than kLargestSide, giving its size and the limit.
void CheckImageSize(const std::string& path, const std::string& role, long long width, long long height);

struct FrameSize {
    A_long width = 0;
    A_long height = 0;
};

// Throws std::runtime_error when the three host frames (source, reference,
// output) at `depth` would not fit in this machine's memory, giving what
// they need and what there is.
void CheckFramesFitMemory(BitDepth depth, FrameSize source, FrameSize reference, FrameSize output);

// Bytes of one host pixel at `depth`: 4, 8 or 16.
std::size_t HostPixelBytes(BitDepth depth);
