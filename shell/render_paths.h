// The three commands through which the host has a frame rendered. Each gets
// what the effect's routine needs from the host, picks the routine by bit
// depth, calls it, and checks everything back in; the first error wins.
#pragma once

#include "host/host_api.h"
#include "shell/effect_descriptor.h"

// The older render call: 8-bit or 16-bit, chosen by the output's deep flag.
PF_Err Render(const EffectDescriptor& effect, PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);

// Asks for the whole source and reference layers; reports the source's
// extent clipped to the host's request.
PF_Err PreRender(PF_InData* in_data, PF_PreRenderExtra* extra);

// Renders at the bit depth the host asks for: 8, 16 or 32.
PF_Err SmartRender(const EffectDescriptor& effect, PF_InData* in_data, PF_SmartRenderExtra* extra);
