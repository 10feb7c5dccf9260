// The host's side of one loaded effect: registration through the module's
// PluginDataEntryFunction2, then the commands it sends to the entry point
// that registration names, checking each result as the host does.
#pragma once

#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/module_entries.h"
#include "tools/host_side/loaded_module.h"
#include "tools/host_side/registration_record.h"

// What global setup reported.
struct GlobalSetupReport {
    A_u_long version = 0;
    PF_OutFlags out_flags = 0;
    PF_OutFlags2 out_flags2 = 0;
};

class EffectSession {
public:
    // Loads the module and registers its effect. Throws std::runtime_error
    // when the module does not load, lacks PluginDataEntryFunction2 or the
    // entry point it registers, when registration fails or does not call
    // the callback exactly once, or when what it registers is not an effect.
    explicit EffectSession(const std::string& module_path);

    const Registration& registration() const { return registration_; }

    GlobalSetupReport GlobalSetup();

    // The parameters the effect adds, in order; the host knows each under
    // its position plus one, after its own input layer at index 0.
    std::vector<PF_ParamDef> ParamsSetup();

    // The about text as the effect writes it, line breaks as carriage returns.
    std::string About();

    void GlobalSetdown();

    // Sends one command to the effect. A nonzero result is thrown as
    // std::runtime_error naming the effect, the command and the code.
    void Send(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
              void* extra);

private:
    static PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);

    LoadedModule module_;
    Registration registration_;
    EffectMainFn effect_main_ = nullptr;
    // The input record of the setup commands; its add_param collects here.
    PF_InData setup_in_data_{};
    std::vector<PF_ParamDef> added_params_;
};
