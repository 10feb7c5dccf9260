// The host's abort callback as every pass polls it: with the host's effect
// reference, and in the floating-point mode the host called in, never the
// render's own, so that the render's choice of mode never reaches host code.
#pragma once

#include <xmmintrin.h>

#include "host/host_api.h"
#include "pixel/floating_point_mode.h"

class HostAbort {
public:
    HostAbort(const PF_InData& in_data, unsigned host_control_word)
        : abort_(in_data.inter.abort), effect_ref_(in_data.effect_ref), host_control_word_(host_control_word) {}

    // Outside a render call the mode the caller runs in is the host's.
    explicit HostAbort(const PF_InData& in_data) : HostAbort(in_data, _mm_getcsr()) {}

    // Nonzero asks the render to stop; the code is returned unchanged.
    PF_Err Poll() const {
        return CallInHostMode(host_control_word_, [this] { return abort_(effect_ref_); });
    }

private:
    PF_Err (*abort_)(PF_ProgPtr effect_ref);
    PF_ProgPtr effect_ref_;
    unsigned host_control_word_;
};
