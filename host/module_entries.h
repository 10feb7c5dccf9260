// What a host finds in an effect module: the two exported entries, how it
// finds them, and the kind of plug-in that registration names.
#pragma once

#include "host/host_api.h"

// The command entry, found by the name that registration gives.
using EffectMainFn = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                PF_LayerDef* output, void* extra);
// The registration entry, found by this name.
using PluginDataEntryFn = PF_Err (*)(PF_PluginDataPtr host_data, PF_PluginDataCB2 callback,
                                     SPBasicSuite* basic_suite, const char* host_name, const char* host_version);
constexpr const char kPluginDataEntryName[] = "PluginDataEntryFunction2";

// The ordinals of the two exports of a Windows module.
constexpr int kEffectMainOrdinal = 1;
constexpr int kPluginDataEntryOrdinal = 2;

// The four-character code "eFKT": the plug-in is an effect.
constexpr A_long kEffectKind = 0x65464B54;
