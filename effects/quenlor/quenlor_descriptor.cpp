// Quenlor: the shell bound to the colour-balance routines.
#include "balance/balance_render.h"
#include "shell/bound_effect.h"

const EffectDescriptor kBoundEffect = {
    "Quenlor",
    "Ardelvine_Quenlor",
    "Matches reference RGB color balance and contrast.",
    RenderBalanceMatch8,
    RenderBalanceMatch16,
    RenderBalanceMatchFloat,
};
