// The host's side of one frame: the images and parameter values it hands
// the effect, and the callbacks through which the effect checks them out
// and back in. This host has one reference and one amount: every layer
// parameter the effect added shows the reference image, every slider holds
// the amount. Layers come whole, whatever area is asked for. It keeps count
// of what is checked out, so that a check-in of something never checked
// out is refused and a check-out never returned shows.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_api.h"
#include "tools/render_frame/host_image.h"
#include "tools/render_frame/render_choices.h"

class FrameHost {
public:
    // The images and definitions must outlive the host.
    FrameHost(HostImage& source, HostImage& reference, HostImage& output, A_long amount, OutputOrigin origin,
              const std::vector<PF_ParamDef>& definitions);
    FrameHost(const FrameHost&) = delete;
    FrameHost& operator=(const FrameHost&) = delete;

    // Bound to this host: its callbacks, the time and the output origin.
    PF_InData in_data{};
    PF_PreRenderCallbacks pre_render_callbacks{};
    PF_SmartRenderCallbacks smart_render_callbacks{};
    // Called each time the effect polls abort, as it does on every 32nd row
    // of each pass: the host's measure of the render's progress.
    std::function<void()> on_abort_poll;

    // The parameter values of the older render call: index 0 the input
    // layer, then one for each parameter the effect added.
    PF_ParamDef** ParamList() { return param_pointers_.data(); }
    PF_EffectWorld* OutputWorld() { return &output_world_; }

    // The output's area in the source's coordinates: what the host asks for.
    PF_LRect OutputArea() const;

    // Throws std::runtime_error naming whatever `effect` left checked out.
    void ExpectEverythingCheckedIn(const std::string& effect) const;

private:
    static FrameHost& Of(PF_ProgPtr effect_ref);
    static PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                                A_u_long time_scale, PF_ParamDef* param);
    static PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param);
    static PF_Err Abort(PF_ProgPtr effect_ref);
    static PF_Err CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                                const PF_RenderRequest* request, A_long what_time, A_long time_step,
                                A_u_long time_scale, PF_CheckoutResult* result);
    static PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels);
    static PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id);
    static PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output);

    bool IsLayer(PF_ParamIndex index) const;
    PF_EffectWorld* LayerWorld(PF_ParamIndex index);

    PF_EffectWorld source_world_;
    PF_EffectWorld reference_world_;
    PF_EffectWorld output_world_;
    std::vector<PF_ParamDef> param_values_;
    std::vector<PF_ParamDef*> param_pointers_;
    // Check-out ids that pre-render assigned, with the layer of each.
    std::vector<std::pair<A_long, PF_ParamIndex>> layer_checkouts_;
    // What is checked out now.
    std::vector<const PF_ParamDef*> params_out_;
    std::vector<A_long> pixels_out_;
};
