// The check-ins a render path owes the host. Every successful check-out is
// recorded here and checked back in exactly once, newest first, before the
// command returns: by Settle on the normal path, and by the destructor when
// an exception cuts the path short.
#pragma once

#include "host/host_api.h"

class CheckInLedger {
public:
    // Layer pixels are checked in through the smart-render callbacks.
    CheckInLedger(const PF_InData& in_data, const PF_SmartRenderCallbacks* pixel_callbacks = nullptr)
        : in_data_(in_data), pixel_callbacks_(pixel_callbacks) {}
    CheckInLedger(const CheckInLedger&) = delete;
    CheckInLedger& operator=(const CheckInLedger&) = delete;

    ~CheckInLedger() {
        // Unwinding: the exception already decides the result, so check-in
        // errors and exceptions are dropped rather than let out of a destructor.
        while (count_ > 0) {
            try {
                CheckInNewest();
            } catch (...) {
            }
        }
    }

    void OweParam(PF_ParamDef* param) { Push({Kind::Param, param, 0}); }
    void OweLayerPixels(A_long checkout_id) { Push({Kind::LayerPixels, nullptr, checkout_id}); }

    // Runs every owed check-in; a check-in's error counts only when no
    // earlier error was recorded.
    PF_Err Settle(PF_Err result) {
        while (count_ > 0) {
            const PF_Err err = CheckInNewest();
            if (result == PF_Err_NONE) result = err;
        }
        return result;
    }

private:
    enum class Kind { Param, LayerPixels };
    struct Debt {
        Kind kind;
        PF_ParamDef* param;
        A_long checkout_id;
    };

    void Push(const Debt& debt) { debts_[count_++] = debt; }

    // Removed before the call, so that a check-in that throws is not repeated.
    PF_Err CheckInNewest() {
        const Debt debt = debts_[--count_];
        if (debt.kind == Kind::Param) return in_data_.inter.checkin_param(in_data_.effect_ref, debt.param);
        return pixel_callbacks_->checkin_layer_pixels(in_data_.effect_ref, debt.checkout_id);
    }

    const PF_InData& in_data_;
    const PF_SmartRenderCallbacks* pixel_callbacks_;
    // A path checks out at most Amount and two layers.
    Debt debts_[3] = {};
    int count_ = 0;
};
