/*
 * Answers the host's describe and setup commands from the shared constants. About writes the
 * version message, and GlobalSetup assigns the version and flag words. ParamsSetup registers the
 * reference layer and then the amount slider through the host's add_param callback, in that order,
 * and stops at the first error.
 */
#include "shell/setup_commands.h"

#include <cstdio>
#include <cstring>

#include "shell/shell_constants.h"

namespace {

// Bounded: a text longer than its field is cut and always terminated.
template <std::size_t N>
void CopyText(A_char (&field)[N], const char* text) {
    // Passing the text as the argument to "%s" keeps any percent sign in it from being read as a
    // conversion.
    std::snprintf(field, N, "%s", text);
}

PF_Err AddParam(PF_InData* in_data, PF_ParamDef* def) {
    // Index -1 appends after the parameters added so far.
    return in_data->inter.add_param(in_data->effect_ref, -1, def);
}

}  // namespace

PF_Err About(const EffectDescriptor& effect, PF_OutData* out_data) {
    std::snprintf(out_data->return_msg, sizeof out_data->return_msg, "%s %s\r%s", effect.display_name,
                  kVersionText, effect.description);
    return PF_Err_NONE;
}

PF_Err GlobalSetup(PF_OutData* out_data) {
    out_data->my_version = kEffectVersion;
    out_data->out_flags = kOutFlags;
    out_data->out_flags2 = kOutFlags2;
    return PF_Err_NONE;
}

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
    PF_ParamDef def;

    // Zeroing the whole record before each definition leaves every field not set below at zero, so
    // the slider inherits nothing from the layer definition.
    std::memset(&def, 0, sizeof def);
    def.param_type = PF_Param_LAYER;
    CopyText(def.name, kReferenceLayerName);
    def.u.ld.dephault = PF_LayerDefault_NONE;
    def.uu.id = kReferenceLayerId;
    // An error from the host is returned at once: Amount is then never added and num_params stays
    // unset.
    if (const PF_Err err = AddParam(in_data, &def)) return err;

    std::memset(&def, 0, sizeof def);
    def.param_type = PF_Param_SLIDER;
    CopyText(def.name, kAmountName);
    def.u.sd.value_str[0] = '\0';
    def.u.sd.value_desc[0] = '\0';
    def.u.sd.valid_min = kAmountMin;
    def.u.sd.valid_max = kAmountMax;
    def.u.sd.slider_min = kAmountMin;
    def.u.sd.slider_max = kAmountMax;
    def.u.sd.dephault = kAmountDefault;
    def.u.sd.value = kAmountDefault;
    def.uu.id = kAmountId;
    if (const PF_Err err = AddParam(in_data, &def)) return err;

    // The count is three, not two, because it includes the host's own input layer at index 0 ahead
    // of the two added here.
    out_data->num_params = kParamCount;
    return PF_Err_NONE;
}
