// Registration of the effect with the host.
#pragma once

#include "host/host_api.h"
#include "shell/effect_descriptor.h"

// Hands the effect's names and the shell's constants to the host's
// registration callback, once, and returns the callback's result.
PF_Err RegisterEffect(const EffectDescriptor& effect, PF_PluginDataPtr host_data, PF_PluginDataCB2 callback);
