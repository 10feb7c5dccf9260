// The choices that shape how one frame is rendered, whatever the images are.
#pragma once

#include "host/host_api.h"
#include "host/render_path.h"

// The host's three pixel depths, named by their bits per channel.
enum class BitDepth { Eight = 8, Sixteen = 16, Float = 32 };

inline int Bits(BitDepth depth) { return static_cast<int>(depth); }

// Where the source's pixel (0, 0) lies in the output: output pixel (x, y)
// shows source pixel (x - origin.x, y - origin.y).
struct OutputOrigin {
    A_long x = 0;
    A_long y = 0;
};
