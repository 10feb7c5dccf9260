/*
 * Serves every host callback the effect can reach, on a StandInHost recovered from the effect_ref
 * the effect passes back. Each callback first logs a HostCall through Record, which may return an
 * injected error or throw. Only when Record succeeds does the callback write the answer configured
 * on the host, so a failed call leaves the effect's out-argument untouched. The spy routines log
 * themselves the same way and then return routine_result. AuditCheckIns replays a finished log to
 * check that check-outs and check-ins pair up.
 */
#include "tests/support/stand_in_host.h"

#include <new>
#include <string>
#include <stdexcept>

namespace {

// Copies the whole checkout_param_record, then overlays the layer for index 1 and the slider value
// for index 2; any other index gets the record unchanged.
PF_Err CheckoutParam(PF_ProgPtr ref, PF_ParamIndex index, A_long time, A_long step, A_u_long scale,
                     PF_ParamDef* param) {
    StandInHost& host = HostOf(ref);
    HostCall call{HostCallback::CheckoutParam};
    call.index = index;
    call.param = param;
    call.time = time;
    call.time_step = step;
    call.time_scale = scale;
    // Recording comes first, so a faulted call is logged but writes nothing to *param.
    if (const PF_Err err = host.Record(call)) return err;
    PF_ParamDef value = host.checkout_param_record;
    if (index == 1) value.u.ld = host.reference_checkout;
    if (index == 2) value.u.sd.value = host.amount_checkout;
    *param = value;
    return PF_Err_NONE;
}

PF_Err CheckinParam(PF_ProgPtr ref, PF_ParamDef* param) {
    HostCall call{HostCallback::CheckinParam};
    call.param = param;
    return HostOf(ref).Record(call);
}

PF_Err AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDefPtr def) {
    HostCall call{HostCallback::AddParam};
    call.index = index;
    call.def = *def;
    return HostOf(ref).Record(call);
}

PF_Err Abort(PF_ProgPtr ref) { return HostOf(ref).Record(HostCall{HostCallback::Abort}); }

// The request is copied into the log because the caller's record may not outlive the call.
PF_Err CheckoutLayer(PF_ProgPtr ref, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* request,
                     A_long time, A_long step, A_u_long scale, PF_CheckoutResult* result) {
    StandInHost& host = HostOf(ref);
    HostCall call{HostCallback::CheckoutLayer};
    call.index = index;
    call.checkout_id = checkout_id;
    call.request = *request;
    call.time = time;
    call.time_step = step;
    call.time_scale = scale;
    if (const PF_Err err = host.Record(call)) return err;
    PF_CheckoutResult full = host.checkout_layer_record;
    // Only the source layer (index 0) gets the configured rectangles; other layers get
    // checkout_layer_record's as they stand.
    if (index == 0) {
        full.result_rect = host.source_result_rect;
        full.max_result_rect = host.source_max_result_rect;
    }
    *result = full;
    return PF_Err_NONE;
}

PF_Err CheckoutLayerPixels(PF_ProgPtr ref, A_long checkout_id, PF_EffectWorld** pixels) {
    StandInHost& host = HostOf(ref);
    HostCall call{HostCallback::CheckoutLayerPixels};
    call.checkout_id = checkout_id;
    // On success, id 0 yields source_pixels and every other id yields reference_pixels.
    if (const PF_Err err = host.Record(call)) return err;
    *pixels = checkout_id == 0 ? host.source_pixels : host.reference_pixels;
    return PF_Err_NONE;
}

PF_Err CheckinLayerPixels(PF_ProgPtr ref, A_long checkout_id) {
    HostCall call{HostCallback::CheckinLayerPixels};
    call.checkout_id = checkout_id;
    return HostOf(ref).Record(call);
}

PF_Err CheckoutOutput(PF_ProgPtr ref, PF_EffectWorld** output) {
    StandInHost& host = HostOf(ref);
    if (const PF_Err err = host.Record(HostCall{HostCallback::CheckoutOutput})) return err;
    *output = host.output_pixels;
    return PF_Err_NONE;
}

// One instantiation per depth, so the log tells which of the descriptor's three routines the shell
// picked.
template <int kDepth>
PF_Err SpyRoutine(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                  PF_EffectWorld* output, double amount) {
    StandInHost& host = HostOf(in_data->effect_ref);
    HostCall call{HostCallback::Routine};
    call.depth = kDepth;
    call.source = source;
    call.reference = reference;
    // Copied because the older render call passes a reference record that dies with the call; the
    // pointer alone could not be inspected afterwards.
    if (reference != nullptr) call.reference_record = *reference;
    call.output = output;
    call.amount = amount;
    if (const PF_Err err = host.Record(call)) return err;
    return host.routine_result;
}

}  // namespace

const char* Name(HostCallback callback) {
    switch (callback) {
        case HostCallback::CheckoutParam: return "checkout_param";
        case HostCallback::CheckinParam: return "checkin_param";
        case HostCallback::AddParam: return "add_param";
        case HostCallback::Abort: return "abort";
        case HostCallback::CheckoutLayer: return "checkout_layer";
        case HostCallback::CheckoutLayerPixels: return "checkout_layer_pixels";
        case HostCallback::CheckinLayerPixels: return "checkin_layer_pixels";
        case HostCallback::CheckoutOutput: return "checkout_output";
        case HostCallback::Routine: return "routine";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

// effect_ref is this, so HostOf can recover the host from any callback; copying is deleted, which
// keeps that pointer valid for the object's life.
StandInHost::StandInHost() {
    in_data.inter.checkout_param = CheckoutParam;
    in_data.inter.checkin_param = CheckinParam;
    in_data.inter.add_param = AddParam;
    in_data.inter.abort = Abort;
    in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
    in_data.current_time = 1200;
    in_data.time_step = 40;
    in_data.time_scale = 1000;
    amount_value.u.sd.value = 100;

    pre_render_callbacks.checkout_layer = CheckoutLayer;
    // The extra records point into this object's own members.
    pre_render_extra = {&pre_render_input, &pre_render_output, &pre_render_callbacks};
    smart_render_callbacks = {CheckoutLayerPixels, CheckinLayerPixels, CheckoutOutput};
    smart_render_input.bitdepth = 8;
    smart_render_extra = {&smart_render_input, &smart_render_callbacks};
}

// The call is logged before any fault applies, so failed and throwing calls still appear, marked
// by result or threw.
PF_Err StandInHost::Record(HostCall call) {
    // Counted before the push, so occurrences start at 0: with a fault {Abort, 1, ReturnError, e},
    // the first abort returns PF_Err_NONE and the second returns e.
    const int occurrence = CountOf(call.callback);
    calls_.push_back(call);
    // The first fault matching both callback and occurrence decides; any later duplicates are
    // ignored.
    for (const HostFault& fault : faults_) {
        if (fault.callback != call.callback || fault.occurrence != occurrence) continue;
        HostCall& logged = calls_.back();
        switch (fault.kind) {
            case FaultKind::ReturnError:
                logged.result = fault.code;
                return fault.code;
            case FaultKind::ThrowBadAlloc:
                logged.threw = true;
                throw std::bad_alloc();
            case FaultKind::ThrowOther:
                logged.threw = true;
                throw std::runtime_error("host callback failed");
        }
    }
    return PF_Err_NONE;
}

std::vector<HostCallback> StandInHost::CallSequence() const {
    std::vector<HostCallback> sequence;
    for (const HostCall& call : calls_) sequence.push_back(call.callback);
    return sequence;
}

int StandInHost::CountOf(HostCallback callback) const {
    int count = 0;
    // The comparison yields a bool, which adds 0 or 1.
    for (const HostCall& call : calls_) count += call.callback == callback;
    return count;
}

const EffectDescriptor& StandInHost::SpyEffect() {
    static const EffectDescriptor spy = {"Spy", "Test_Spy", "Records its render calls.", SpyRoutine<8>,
                                         SpyRoutine<16>, SpyRoutine<32>};
    return spy;
}

StandInHost& HostOf(PF_ProgPtr effect_ref) { return *reinterpret_cast<StandInHost*>(effect_ref); }

// Keeps owed check-ins as a stack: a successful parameter check-out is matched by its record
// pointer, layer pixels by check-out id. For example, checking out param A, then pixels id 0, then
// checking in A fails, because pixels id 0 is the newest.
std::string AuditCheckIns(const std::vector<HostCall>& calls) {
    struct Owed {
        HostCallback check_in;
        const PF_ParamDef* param;
        A_long checkout_id;
    };
    std::vector<Owed> owed;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const HostCall& call = calls[i];
        const std::string at = " at call " + std::to_string(i) + " (" + Name(call.callback) + ")";
        switch (call.callback) {
            case HostCallback::CheckoutParam:
                // Failed check-outs push nothing, so a later check-in for them is reported as a
                // mismatch or as having nothing checked out.
                if (call.Succeeded()) owed.push_back({HostCallback::CheckinParam, call.param, 0});
                break;
            case HostCallback::CheckoutLayerPixels:
                if (call.Succeeded()) owed.push_back({HostCallback::CheckinLayerPixels, nullptr, call.checkout_id});
                break;
            case HostCallback::CheckinParam:
            case HostCallback::CheckinLayerPixels: {
                if (owed.empty()) return "a check-in with nothing checked out" + at;
                const Owed newest = owed.back();
                if (newest.check_in != call.callback || newest.param != call.param ||
                    newest.checkout_id != call.checkout_id) {
                    return "not the newest check-out checked in" + at;
                }
                owed.pop_back();
                break;
            }
            default: break;
        }
    }
    // Anything left on the stack was never checked in.
    if (!owed.empty()) return std::to_string(owed.size()) + " check-out(s) never checked in";
    return "";
}
