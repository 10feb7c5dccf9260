// Our own declaration of the host application's effect plug-in interface:
// the records, callbacks, constants and error codes that these plug-ins use,
// under the host's names. Only what the plug-ins read or write is declared.
#pragma once

#include <cstdint>

// Scalar types of the interface.
using A_char = char;
using A_u_char = std::uint8_t;
using A_short = std::int16_t;
using A_u_short = std::uint16_t;
using A_long = std::int32_t;
using A_u_long = std::uint32_t;
using PF_FpShort = float;

// Every command handler and callback reports a host error code; 0 is success.
using PF_Err = A_long;
constexpr PF_Err PF_Err_NONE = 0;

// Pixels: alpha, red, green, blue in memory order, colour premultiplied by alpha.
struct PF_Pixel8 {
    A_u_char alpha;
    A_u_char red;
    A_u_char green;
    A_u_char blue;
};

// Full scale is 32768, not 65535; a channel may hold more.
struct PF_Pixel16 {
    A_u_short alpha;
    A_u_short red;
    A_u_short green;
    A_u_short blue;
};

// Full scale is 1.0; any float value may occur, including NaN and infinities.
struct PF_PixelFloat {
    PF_FpShort alpha;
    PF_FpShort red;
    PF_FpShort green;
    PF_FpShort blue;
};

static_assert(sizeof(PF_Pixel8) == 4, "PF_Pixel8 is four bytes");
static_assert(sizeof(PF_Pixel16) == 8, "PF_Pixel16 is eight bytes");
static_assert(sizeof(PF_PixelFloat) == 16, "PF_PixelFloat is sixteen bytes");

using PF_WorldFlags = A_long;

// An image: `rowbytes` is the signed distance from one row's start to the
// next; `data` null means that the image has no pixels.
struct PF_EffectWorld {
    PF_WorldFlags world_flags;
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
};
using PF_LayerDef = PF_EffectWorld;

// The host's handle for one effect instance; opaque to the plug-in.
using PF_ProgPtr = struct PF_ProgressInfo*;

struct PF_InteractCallbacks {
    // Nonzero asks the current render to stop; the code is returned unchanged.
    PF_Err (*abort)(PF_ProgPtr effect_ref);
};

// The host's input record of every command.
struct PF_InData {
    PF_InteractCallbacks inter;
    PF_ProgPtr effect_ref;
    // Where the source's pixel (0, 0) lies in the output.
    A_long output_origin_x;
    A_long output_origin_y;
};
