// The colour-balance effect's render routines, one per bit depth: each
// moves the source's per-channel means and spreads to the reference's and
// blends by the amount. Each is an EffectDescriptor's DepthRenderFn.
#pragma once

#include "host/host_api.h"

PF_Err RenderBalanceMatch8(const PF_InData* in_data, const PF_EffectWorld* source,
                           const PF_EffectWorld* reference, PF_EffectWorld* output, double amount);
PF_Err RenderBalanceMatch16(const PF_InData* in_data, const PF_EffectWorld* source,
                            const PF_EffectWorld* reference, PF_EffectWorld* output, double amount);
PF_Err RenderBalanceMatchFloat(const PF_InData* in_data, const PF_EffectWorld* source,
                               const PF_EffectWorld* reference, PF_EffectWorld* output, double amount);
