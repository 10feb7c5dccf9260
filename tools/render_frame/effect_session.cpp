/*
 * Drives one effect module from the host's side. The constructor loads the module, runs
 * registration and resolves the command entry point that registration names. The setup methods
 * then each send one command through Send, which turns any error code into an exception. The setup
 * commands share one input record whose effect_ref points back at this session, so the static
 * AddParam callback can collect parameter definitions into added_params_ while PF_Cmd_PARAMS_SETUP
 * runs.
 */
#include "tools/render_frame/effect_session.h"

#include <cstring>
#include <stdexcept>

#include "tools/render_frame/host_names.h"

EffectSession::EffectSession(const std::string& module_path) : module_(module_path) {
    const std::string module = "module '" + module_path + "'";
    const auto entry = reinterpret_cast<PluginDataEntryFn>(module_.FindEntry(kPluginDataEntryName));
    if (entry == nullptr) throw std::runtime_error(module + " does not export " + kPluginDataEntryName);

    // The checks below read what this call recorded in registration_.
    const PF_Err err = CallRegistration(entry, registration_, "render_frame");
    if (err != PF_Err_NONE) {
        throw std::runtime_error(module + ": " + kPluginDataEntryName + " returned " + ErrorName(err));
    }
    if (registration_.calls != 1) {
        throw std::runtime_error(module + ": " + kPluginDataEntryName + " called the registration callback " +
                                 std::to_string(registration_.calls) + " times, not once");
    }
    if (registration_.kind != kEffectKind) {
        throw std::runtime_error(module + " registers a '" + FourCharCode(registration_.kind) +
                                 "', not an effect ('eFKT')");
    }
    // The host finds the command entry by the name registration gives.
    effect_main_ = reinterpret_cast<EffectMainFn>(module_.FindEntry(registration_.entry_point_name));
    if (effect_main_ == nullptr) {
        throw std::runtime_error(module + " registers the entry point '" + registration_.entry_point_name +
                                 "', which it does not export");
    }

    setup_in_data_.inter.add_param = &EffectSession::AddParam;
    // AddParam recovers the session from this address, so the session must keep that address for
    // the callback to reach it.
    setup_in_data_.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
}

void EffectSession::Send(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                         PF_LayerDef* output, void* extra) {
    const PF_Err err = effect_main_(cmd, in_data, out_data, params, output, extra);
    if (err != PF_Err_NONE) {
        throw std::runtime_error(registration_.display_name + ": " + CommandName(cmd) + " returned error " +
                                 ErrorName(err));
    }
}

GlobalSetupReport EffectSession::GlobalSetup() {
    PF_OutData out_data{};
    Send(PF_Cmd_GLOBAL_SETUP, &setup_in_data_, &out_data, nullptr, nullptr, nullptr);
    return {out_data.my_version, out_data.out_flags, out_data.out_flags2};
}

std::vector<PF_ParamDef> EffectSession::ParamsSetup() {
    // Cleared first so that a second setup does not append to the list from the first.
    added_params_.clear();
    PF_OutData out_data{};
    Send(PF_Cmd_PARAMS_SETUP, &setup_in_data_, &out_data, nullptr, nullptr, nullptr);
    // The count includes the host's input layer.
    const std::size_t declared = out_data.num_params > 0 ? std::size_t(out_data.num_params) : 0;
    if (declared != added_params_.size() + 1) {
        throw std::runtime_error(registration_.display_name + ": parameter setup added " +
                                 std::to_string(added_params_.size()) + " parameters but reports num_params " +
                                 std::to_string(out_data.num_params) + " (the input layer and those added)");
    }
    return added_params_;
}

std::string EffectSession::About() {
    PF_OutData out_data{};
    Send(PF_Cmd_ABOUT, &setup_in_data_, &out_data, nullptr, nullptr, nullptr);
    // strnlen stops at the buffer's end, so a text with no terminator measures as the whole buffer
    // and is refused rather than read past.
    const std::size_t length = strnlen(out_data.return_msg, sizeof out_data.return_msg);
    if (length == sizeof out_data.return_msg) {
        throw std::runtime_error(registration_.display_name + ": the about text fills all 256 bytes, unterminated");
    }
    return std::string(out_data.return_msg, length);
}

void EffectSession::GlobalSetdown() {
    PF_OutData out_data{};
    Send(PF_Cmd_GLOBAL_SETDOWN, &setup_in_data_, &out_data, nullptr, nullptr, nullptr);
}

PF_Err EffectSession::AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def) {
    EffectSession& session = *reinterpret_cast<EffectSession*>(effect_ref);
    // This host appends only: -1 is "after the parameters added so far".
    if (def == nullptr || index != -1) return PF_Err_BAD_CALLBACK_PARAM;
    // Keeps a copy of the definition, so the effect's own record may change or go away after the
    // call.
    session.added_params_.push_back(*def);
    return PF_Err_NONE;
}
