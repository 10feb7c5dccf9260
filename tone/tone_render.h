// Varnholt's render routines, one per bit depth, each an EffectDescriptor's
// DepthRenderFn.
#pragma once

#include "host/host_api.h"

// Each takes the source and reference worlds, writes the output world and passes amount on; the
// three differ only in the pixel depth of the worlds.
PF_Err RenderToneMatch8(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                        PF_EffectWorld* output, double amount);
PF_Err RenderToneMatch16(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                         PF_EffectWorld* output, double amount);
// For PF_PixelFloat worlds.
PF_Err RenderToneMatchFloat(const PF_InData* in_data, const PF_EffectWorld* source,
                            const PF_EffectWorld* reference, PF_EffectWorld* output, double amount);
