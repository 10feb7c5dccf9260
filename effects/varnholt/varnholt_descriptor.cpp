// Varnholt: the shell bound to the tone-matching routines.
#include "shell/bound_effect.h"
#include "tone/tone_render.h"

const EffectDescriptor kBoundEffect = {
    "Varnholt",
    "Ardelvine_Varnholt",
    "Matches reference tones with subtle low-chroma color adaptation.",
    RenderToneMatch8,
    RenderToneMatch16,
    RenderToneMatchFloat,
};
