#include "shell/render_paths.h"

#include <algorithm>
#include <cstring>

#include "shell/check_in_ledger.h"
#include "shell/shell_constants.h"

namespace {

// Check-out ids of the smart-render layers, assigned at pre-render.
constexpr A_long kSourceCheckoutId = 0;
constexpr A_long kReferenceCheckoutId = 1;

// The routines measure whole images, so pre-render asks for all of each layer.
constexpr PF_LRect kWholeLayer = {-30000, -30000, 30000, 30000};

bool IsDeep(const PF_EffectWorld& world) { return (world.world_flags & PF_WorldFlag_DEEP) != 0; }

PF_Err CheckOutParam(PF_InData* in_data, PF_ParamIndex index, PF_ParamDef* param) {
    return in_data->inter.checkout_param(in_data->effect_ref, index, in_data->current_time,
                                         in_data->time_step, in_data->time_scale, param);
}

DepthRenderFn RoutineForBitDepth(const EffectDescriptor& effect, A_short bitdepth) {
    switch (bitdepth) {
        case 8: return effect.render_8bit;
        case 16: return effect.render_16bit;
        case 32: return effect.render_float;
        default: return nullptr;
    }
}

// Smart render's work between the check-outs and the check-ins.
PF_Err RenderCheckedOut(const EffectDescriptor& effect, PF_InData* in_data, PF_SmartRenderExtra* extra,
                        const PF_ParamDef& amount, CheckInLedger& ledger) {
    PF_SmartRenderCallbacks* const cb = extra->cb;
    PF_EffectWorld* source = nullptr;
    PF_EffectWorld* reference = nullptr;
    PF_EffectWorld* output = nullptr;

    if (const PF_Err err = cb->checkout_layer_pixels(in_data->effect_ref, kSourceCheckoutId, &source)) return err;
    ledger.OweLayerPixels(kSourceCheckoutId);

    // At Amount 0 the reference is not needed, although pre-render asked for it.
    if (amount.u.sd.value > 0) {
        if (const PF_Err err = cb->checkout_layer_pixels(in_data->effect_ref, kReferenceCheckoutId, &reference)) {
            return err;
        }
        ledger.OweLayerPixels(kReferenceCheckoutId);
    }
    if (const PF_Err err = cb->checkout_output(in_data->effect_ref, &output)) return err;
    if (source == nullptr || output == nullptr) return PF_Err_BAD_CALLBACK_PARAM;

    const DepthRenderFn render = RoutineForBitDepth(effect, extra->input->bitdepth);
    if (render == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    return render(in_data, source, reference, output, amount.u.sd.value / kAmountDivisor);
}

}  // namespace

PF_Err Render(const EffectDescriptor& effect, PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    PF_ParamDef reference_param;
    std::memset(&reference_param, 0, sizeof reference_param);
    // Amount comes with the parameter values the host hands over.
    const double amount = params[kAmountIndex]->u.sd.value / kAmountDivisor;

    CheckInLedger ledger(*in_data);
    // Without a check-out the record stays all zeros: a reference without pixels.
    if (amount > 0) {
        if (const PF_Err err = CheckOutParam(in_data, kReferenceLayerIndex, &reference_param)) return err;
        ledger.OweParam(&reference_param);
    }

    const PF_LayerDef& source = params[kInputLayerIndex]->u.ld;
    const PF_LayerDef& reference = reference_param.u.ld;
    PF_Err err = PF_Err_NONE;
    if (reference.data != nullptr && IsDeep(reference) != IsDeep(source)) {
        err = PF_Err_BAD_CALLBACK_PARAM;
    } else {
        // The output decides the depth; the host hands a source of the same depth.
        const DepthRenderFn render = IsDeep(*output) ? effect.render_16bit : effect.render_8bit;
        err = render(in_data, &source, &reference, output, amount);
    }
    return ledger.Settle(err);
}

PF_Err PreRender(PF_InData* in_data, PF_PreRenderExtra* extra) {
    const PF_RenderRequest& asked = extra->input->output_request;
    PF_RenderRequest request = asked;
    request.rect = kWholeLayer;
    request.channel_mask = PF_ChannelMask_ARGB;
    request.preserve_rgb_of_zero_alpha = 1;

    PF_CheckoutResult source_result;
    PF_CheckoutResult reference_result;
    std::memset(&source_result, 0, sizeof source_result);
    std::memset(&reference_result, 0, sizeof reference_result);

    PF_PreRenderCallbacks* const cb = extra->cb;
    if (const PF_Err err = cb->checkout_layer(in_data->effect_ref, kInputLayerIndex, kSourceCheckoutId, &request,
                                              in_data->current_time, in_data->time_step, in_data->time_scale,
                                              &source_result)) {
        return err;
    }
    // Asked for whatever Amount is: pre-render does not read parameters.
    if (const PF_Err err = cb->checkout_layer(in_data->effect_ref, kReferenceLayerIndex, kReferenceCheckoutId,
                                              &request, in_data->current_time, in_data->time_step,
                                              in_data->time_scale, &reference_result)) {
        return err;
    }

    // The source's extent clipped to what the host asked for; when the two do
    // not meet, an empty rectangle at the clamped corner.
    const PF_LRect& s = source_result.result_rect;
    const PF_LRect& r = asked.rect;
    PF_LRect& result = extra->output->result_rect;
    result.left = std::max(s.left, r.left);
    result.top = std::max(s.top, r.top);
    result.right = std::max(result.left, std::min(s.right, r.right));
    result.bottom = std::max(result.top, std::min(s.bottom, r.bottom));
    extra->output->max_result_rect = source_result.max_result_rect;
    return PF_Err_NONE;
}

PF_Err SmartRender(const EffectDescriptor& effect, PF_InData* in_data, PF_SmartRenderExtra* extra) {
    PF_ParamDef amount;
    std::memset(&amount, 0, sizeof amount);
    if (const PF_Err err = CheckOutParam(in_data, kAmountIndex, &amount)) return err;

    CheckInLedger ledger(*in_data, extra->cb);
    ledger.OweParam(&amount);
    return ledger.Settle(RenderCheckedOut(effect, in_data, extra, amount, ledger));
}
