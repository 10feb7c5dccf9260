// The module's two exported entries, bound to the module's one effect.
// Compiled into each module rather than into the shell library.
#include <type_traits>

#include "host/host_api.h"
#include "host/module_entries.h"
#include "shell/bound_effect.h"
#include "shell/command_dispatch.h"
#include "shell/registration.h"

// On Windows the .def file exports the entries, by name and ordinal, and
// nothing else; elsewhere every other symbol of the module is hidden.
#if defined(_WIN32)
#define PLUGIN_ENTRY extern "C"
#else
#define PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))
#endif

PLUGIN_ENTRY PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                               PF_LayerDef* output, void* extra) {
    return DispatchCommand(kBoundEffect, cmd, in_data, out_data, params, output, extra);
}

PLUGIN_ENTRY PF_Err PluginDataEntryFunction2(PF_PluginDataPtr host_data, PF_PluginDataCB2 callback,
                                             SPBasicSuite* /*basic_suite*/, const char* /*host_name*/,
                                             const char* /*host_version*/) {
    return RegisterEffect(kBoundEffect, host_data, callback);
}

static_assert(std::is_same_v<decltype(&EffectMain), EffectMainFn>, "the command entry as the host calls it");
static_assert(std::is_same_v<decltype(&PluginDataEntryFunction2), PluginDataEntryFn>,
              "the registration entry as the host calls it");
