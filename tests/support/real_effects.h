// Both effects' descriptors, for tests that drive the shell with the real
// render routines. A module binds one of them as kBoundEffect; a test binds
// both side by side.
#pragma once

#include "balance/balance_render.h"
#include "shell/effect_descriptor.h"
#include "tests/support/frame_checks.h"
#include "tone/tone_render.h"

inline constexpr EffectDescriptor kToneMatchEffect = {
    "Varnholt", "Ardelvine_Varnholt", "Tone matching.", RenderToneMatch8, RenderToneMatch16, RenderToneMatchFloat,
};

inline constexpr EffectDescriptor kBalanceMatchEffect = {
    "Quenlor", "Ardelvine_Quenlor", "Colour balance.", RenderBalanceMatch8, RenderBalanceMatch16,
    RenderBalanceMatchFloat,
};

template <typename Pixel>
DepthRenderFn RoutineFor(const EffectDescriptor& effect) {
    return RoutineForDepth<Pixel>(effect.render_8bit, effect.render_16bit, effect.render_float);
}

// The smart-render bit depth of each pixel record.
template <typename Pixel>
constexpr A_short kBitDepth = sizeof(Pixel) == 4 ? 8 : sizeof(Pixel) == 8 ? 16 : 32;
