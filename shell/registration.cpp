/*
 * Registers the effect by passing its two names, with the shell's fixed category, entry name,
 * kind, API versions and support text, to the host's callback.
 */
#include "shell/registration.h"

#include "shell/shell_constants.h"

namespace {

const A_u_char* HostText(const char* text) { return reinterpret_cast<const A_u_char*>(text); }

}  // namespace

PF_Err RegisterEffect(const EffectDescriptor& effect, PF_PluginDataPtr host_data, PF_PluginDataCB2 callback) {
    return callback(host_data, HostText(effect.display_name), HostText(effect.match_name), HostText(kCategory),
                    HostText(kEntryPointName), kEffectKind, kApiVersion, kApiSubversion, kReservedInfo,
                    HostText(kSupportAddress));
}
