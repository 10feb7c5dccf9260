// What the shell binds for one effect: its texts and its three render routines.
#pragma once

#include "host/host_api.h"

// Renders `output` from `source`, matched to `reference` by `amount`.
// The reference may be null or without pixels (no reference); `amount` is
// Amount/100 unclamped. Only the output's pixels are written. Returns 0 or
// the code of the host's abort callback.
using DepthRenderFn = PF_Err (*)(const PF_InData* in_data, const PF_EffectWorld* source,
                                 const PF_EffectWorld* reference, PF_EffectWorld* output,
                                 double amount);

struct EffectDescriptor {
    const char* display_name;
    const char* match_name;
    const char* description;
    DepthRenderFn render_8bit;
    DepthRenderFn render_16bit;
    DepthRenderFn render_float;
};
