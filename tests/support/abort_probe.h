// An input record whose abort callback counts its calls and, from a chosen
// call on, asks the routine to stop with a chosen code.
#pragma once

#include "host/host_api.h"

class AbortProbe {
public:
    // Calls are numbered from 0; call `call` and every later one return `code`.
    void FailFromCall(int call, PF_Err code) {
        fail_from_call_ = call;
        code_ = code;
    }

    int calls() const { return calls_; }

    PF_InData InData(A_long output_origin_x = 0, A_long output_origin_y = 0) {
        PF_InData in_data{};
        in_data.inter.abort = &AbortProbe::Abort;
        in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
        in_data.output_origin_x = output_origin_x;
        in_data.output_origin_y = output_origin_y;
        return in_data;
    }

private:
    static PF_Err Abort(PF_ProgPtr effect_ref) {
        AbortProbe& probe = *reinterpret_cast<AbortProbe*>(effect_ref);
        const int call = probe.calls_++;
        return probe.fail_from_call_ >= 0 && call >= probe.fail_from_call_ ? probe.code_ : PF_Err_NONE;
    }

    int calls_ = 0;
    int fail_from_call_ = -1;
    PF_Err code_ = PF_Err_NONE;
};
