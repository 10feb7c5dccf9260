// A stand-in for the host, for driving the command entry in tests: it owns
// the records the host hands over, serves every callback, logs each call
// with its arguments, and can be told to fail or throw at any call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "shell/effect_descriptor.h"

enum class HostCallback {
    CheckoutParam,
    CheckinParam,
    AddParam,
    Abort,
    CheckoutLayer,
    CheckoutLayerPixels,
    CheckinLayerPixels,
    CheckoutOutput,
    Routine,  // a render routine of the spy descriptor, not a host callback
};

const char* Name(HostCallback callback);

// One call, with the arguments that tell calls apart.
struct HostCall {
    HostCallback callback;
    A_long index = 0;  // parameter index, layer index or check-out id
    A_long checkout_id = 0;
    const PF_ParamDef* param = nullptr;  // the record handed to (check)out_param
    // Times of a time-taking call.
    A_long time = 0, time_step = 0;
    A_u_long time_scale = 0;
    PF_RenderRequest request{};  // of checkout_layer
    PF_ParamDef def{};           // a copy of add_param's definition
    // Of a routine call.
    int depth = 0;  // 8, 16 or 32
    const PF_EffectWorld* source = nullptr;
    const PF_EffectWorld* reference = nullptr;
    // A copy: the older render call passes a record that lives only during the call.
    PF_EffectWorld reference_record{};
    const PF_EffectWorld* output = nullptr;
    double amount = 0;
    // How the stand-in answered: the error it returned, or that it threw.
    PF_Err result = PF_Err_NONE;
    bool threw = false;

    bool Succeeded() const { return result == PF_Err_NONE && !threw; }
};

enum class FaultKind { ReturnError, ThrowBadAlloc, ThrowOther };

// The `occurrence`th call (from 0) of `callback` fails in the given way.
struct HostFault {
    HostCallback callback;
    int occurrence;
    FaultKind kind;
    PF_Err code = 0;
};

class StandInHost {
public:
    StandInHost();
    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;

    // What the host hands over. Worlds are not owned.
    PF_InData in_data{};
    PF_OutData out_data{};
    PF_ParamDef input_layer{};  // params[0]: u.ld is the source
    PF_ParamDef reference_layer_value{};  // params[1], never read by the effect
    PF_ParamDef amount_value{};  // params[2]
    PF_ParamDef* params[3] = {&input_layer, &reference_layer_value, &amount_value};

    // What the host's check-outs give.
    PF_LayerDef reference_checkout{};  // checkout_param of the Reference Layer
    A_long amount_checkout = 100;      // checkout_param of Amount
    PF_EffectWorld* source_pixels = nullptr;     // checkout_layer_pixels id 0
    PF_EffectWorld* reference_pixels = nullptr;  // checkout_layer_pixels id 1
    PF_EffectWorld* output_pixels = nullptr;     // checkout_output
    PF_LRect source_result_rect{}, source_max_result_rect{};
    // As the host does, a check-out writes the whole record: a parameter's
    // 176 bytes are this, with the value above; a layer's 76-byte result is
    // this, with the source's rectangles above when it is the source.
    PF_ParamDef checkout_param_record{};
    PF_CheckoutResult checkout_layer_record{};

    // Smart rendering records.
    PF_PreRenderInput pre_render_input{};
    PF_PreRenderOutput pre_render_output{};
    PF_PreRenderCallbacks pre_render_callbacks{};
    PF_PreRenderExtra pre_render_extra{};
    PF_SmartRenderInput smart_render_input{};
    PF_SmartRenderCallbacks smart_render_callbacks{};
    PF_SmartRenderExtra smart_render_extra{};

    // What a spy routine returns.
    PF_Err routine_result = PF_Err_NONE;

    void Inject(const HostFault& fault) { faults_.push_back(fault); }
    const std::vector<HostCall>& calls() const { return calls_; }
    std::vector<HostCallback> CallSequence() const;
    int CountOf(HostCallback callback) const;
    void ClearCalls() { calls_.clear(); }

    // A descriptor whose three routines log themselves as HostCallback::Routine.
    static const EffectDescriptor& SpyEffect();

    // Records a call and applies any fault planned for it; returns the error to report.
    PF_Err Record(HostCall call);

private:
    std::vector<HostCall> calls_;
    std::vector<HostFault> faults_;
};

StandInHost& HostOf(PF_ProgPtr effect_ref);

// Checks a call log against the check-in contract: every check-out that
// succeeded (a parameter, or layer pixels) is checked in exactly once, by
// the same record or check-out id, newest first; a failed one never is.
// Returns "" when the log keeps it, otherwise what went wrong.
std::string AuditCheckIns(const std::vector<HostCall>& calls);
