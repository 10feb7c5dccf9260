// Both effects' descriptors, for tests that drive the shell with the real
// render routines. A module binds one of them as kBoundEffect; a test binds
// both side by side.
#pragma once

#include "balance/balance_render.h"
#include "shell/effect_descriptor.h"
#include "tone/tone_render.h"

inline constexpr EffectDescriptor kToneMatchEffect = {
    "Varnholt", "Ardelvine_Varnholt", "Tone matching.", RenderToneMatch8, RenderToneMatch16, RenderToneMatchFloat,
};

inline constexpr EffectDescriptor kBalanceMatchEffect = {
    "Quenlor", "Ardelvine_Quenlor", "Colour balance.", RenderBalanceMatch8, RenderBalanceMatch16,
    RenderBalanceMatchFloat,
};

template <typename Pixel>
DepthRenderFn RoutineFor(const EffectDescriptor& effect);
template <>
inline DepthRenderFn RoutineFor<PF_Pixel8>(const EffectDescriptor& effect) { return effect.render_8bit; }
template <>
inline DepthRenderFn RoutineFor<PF_Pixel16>(const EffectDescriptor& effect) { return effect.render_16bit; }
template <>
inline DepthRenderFn RoutineFor<PF_PixelFloat>(const EffectDescriptor& effect) { return effect.render_float; }

// The smart-render bit depth of each pixel record.
template <typename Pixel>
constexpr A_short kBitDepth = sizeof(Pixel) == 4 ? 8 : sizeof(Pixel) == 8 ? 16 : 32;
