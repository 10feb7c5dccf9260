// The command entry's dispatch for one effect.
#pragma once

#include "host/host_api.h"
#include "shell/effect_descriptor.h"

// Runs the handler of `cmd`; every command without one succeeds untouched.
// No exception leaves: out of memory becomes PF_Err_OUT_OF_MEMORY, anything
// else PF_Err_INTERNAL_STRUCT_DAMAGED.
PF_Err DispatchCommand(const EffectDescriptor& effect, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                       PF_ParamDef* params[], PF_LayerDef* output, void* extra) noexcept;
