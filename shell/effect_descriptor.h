// What the shell binds for one effect: its texts and its three render routines.
#pragma once

#include "pixel/depth_render_fn.h"

struct EffectDescriptor {
    const char* display_name;
    const char* match_name;
    const char* description;
    DepthRenderFn render_8bit;
    DepthRenderFn render_16bit;
    DepthRenderFn render_float;
};
