// A module that behaves as a minimal effect, or fails where it is told to,
// for the tool's error tests. FAULTY_MODULE_FAULT chooses the fault:
//   register:N        PluginDataEntryFunction2 returns N
//   missing-entry     registers an entry point it does not export
//   command:C:N       EffectMain returns N for command C
//   keep-checkout     smart render checks out Amount and never checks it in
// Without it, the effect adds a layer and a slider and renders nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_api.h"

#define FAULTY_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

std::string Fault() {
    const char* fault = std::getenv("FAULTY_MODULE_FAULT");
    return fault ? fault : "";
}

// N from "prefix:N", or 0 when the fault is another.
PF_Err CodeAfter(const std::string& prefix) {
    const std::string fault = Fault();
    return fault.rfind(prefix, 0) == 0 ? std::atoi(fault.c_str() + prefix.size()) : 0;
}

const A_u_char* Text(const char* text) { return reinterpret_cast<const A_u_char*>(text); }

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = PF_Param_LAYER;
    if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
    std::memset(&def, 0, sizeof def);
    def.param_type = PF_Param_SLIDER;
    if (const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
    out_data->num_params = 3;
    return PF_Err_NONE;
}

PF_Err SmartRender(PF_InData* in_data) {
    if (Fault() != "keep-checkout") return PF_Err_NONE;
    PF_ParamDef amount;
    return in_data->inter.checkout_param(in_data->effect_ref, 2, in_data->current_time, in_data->time_step,
                                         in_data->time_scale, &amount);
}

}  // namespace

FAULTY_ENTRY PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[],
                               PF_LayerDef*, void*) {
    if (const PF_Err err = CodeAfter("command:" + std::to_string(cmd) + ":")) return err;
    switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            out_data->out_flags = PF_OutFlag_DEEP_COLOR_AWARE;
            out_data->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP: return ParamsSetup(in_data, out_data);
        case PF_Cmd_SMART_RENDER: return SmartRender(in_data);
        default: return PF_Err_NONE;
    }
}

FAULTY_ENTRY PF_Err PluginDataEntryFunction2(PF_PluginDataPtr host_data, PF_PluginDataCB2 callback,
                                             SPBasicSuite*, const char*, const char*) {
    if (const PF_Err err = CodeAfter("register:")) return err;
    const char* entry = Fault() == "missing-entry" ? "MissingMain" : "EffectMain";
    return callback(host_data, Text("Faulty"), Text("Test_Faulty"), Text("Tests"), Text(entry), 0x65464B54, 13, 29,
                    8, Text("https://faulty.example"));
}
