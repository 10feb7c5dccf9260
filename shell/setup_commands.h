// The commands that describe and set up the effect.
#pragma once

#include "host/host_api.h"
#include "shell/effect_descriptor.h"

// "<display name> <version text>\r<description>", cut at 255 characters.
PF_Err About(const EffectDescriptor& effect, PF_OutData* out_data);

// Version and capability flags, assigned rather than combined.
PF_Err GlobalSetup(PF_OutData* out_data);

// Adds "Reference Layer" and "Amount" through the host.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data);
