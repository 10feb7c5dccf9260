/*
 * Routes each host command to its handler for the bound effect and turns any exception that
 * escapes a handler into a host error code, so the noexcept entry never throws.
 */
#include "shell/command_dispatch.h"

#include <new>

#include "shell/render_paths.h"
#include "shell/setup_commands.h"

PF_Err DispatchCommand(const EffectDescriptor& effect, PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                       PF_ParamDef* params[], PF_LayerDef* output, void* extra) noexcept {
    try {
        switch (cmd) {
            case PF_Cmd_ABOUT: return About(effect, out_data);
            case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(out_data);
            case PF_Cmd_PARAMS_SETUP: return ParamsSetup(in_data, out_data);
            case PF_Cmd_RENDER: return Render(effect, in_data, params, output);
            // Only the two smart-render commands read extra, each cast to the record type its
            // handler expects.
            case PF_Cmd_SMART_PRE_RENDER: return PreRender(in_data, static_cast<PF_PreRenderExtra*>(extra));
            case PF_Cmd_SMART_RENDER: return SmartRender(effect, in_data, static_cast<PF_SmartRenderExtra*>(extra));
            // Set-down included: nothing is kept, so there is nothing to release.
            default: return PF_Err_NONE;
        }
    } catch (const std::bad_alloc&) {
        // Caught before the catch-all, which would otherwise take out-of-memory too.
        return PF_Err_OUT_OF_MEMORY;
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
