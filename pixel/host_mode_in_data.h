// The input record a render routine works from while it runs in the standard
// floating-point mode: the four fields a routine reads, copied from the
// host's record, with `abort` routed through a call that runs the host's own
// callback in the host's own mode.
#pragma once

#include "host/host_api.h"
#include "pixel/floating_point_mode.h"

class HostModeInData {
public:
    HostModeInData(const PF_InData& host_in_data, const StandardFloatingPointMode& mode)
        : host_abort_(host_in_data.inter.abort),
          host_effect_ref_(host_in_data.effect_ref),
          host_control_word_(mode.host_control_word()) {
        in_data_.inter.abort = &HostModeInData::AbortInHostMode;
        in_data_.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
        in_data_.output_origin_x = host_in_data.output_origin_x;
        in_data_.output_origin_y = host_in_data.output_origin_y;
    }
    HostModeInData(const HostModeInData&) = delete;
    HostModeInData& operator=(const HostModeInData&) = delete;

    const PF_InData& in_data() const { return in_data_; }

private:
    static PF_Err AbortInHostMode(PF_ProgPtr relay) {
        const HostModeInData& self = *reinterpret_cast<const HostModeInData*>(relay);
        return CallInHostMode(self.host_control_word_, [&] { return self.host_abort_(self.host_effect_ref_); });
    }

    PF_InData in_data_{};
    PF_Err (*host_abort_)(PF_ProgPtr effect_ref);
    PF_ProgPtr host_effect_ref_;
    unsigned host_control_word_;
};
