/*
 * Implements the host's side of one frame. The constructor binds the callbacks and the time into
 * in_data and the callback records, builds the parameter list, and sets effect_ref to this object
 * so that each static callback reaches it through Of. During smart rendering, CheckoutLayer
 * records a check-out id for each layer at pre-render, and CheckoutLayerPixels later accepts only
 * those ids. Parameter and pixel check-outs go into lists that check-ins remove from, and
 * ExpectEverythingCheckedIn inspects those lists after the render.
 */
#include "tools/render_frame/frame_host.h"

#include <algorithm>
#include <stdexcept>

namespace {

// One frame at time 0 of a 30-frames-a-second timeline.
constexpr A_long kCurrentTime = 0;
constexpr A_long kTimeStep = 1;
constexpr A_u_long kTimeScale = 30;

PF_LRect WholeImage(const PF_EffectWorld& world) { return {0, 0, world.width, world.height}; }

constexpr PF_RationalScale kSquarePixels = {1, 1};

// Erases only the first match, so something checked out twice needs two check-ins. It returns
// false when the item is absent, which the callers turn into PF_Err_BAD_CALLBACK_PARAM.
template <typename T>
bool Remove(std::vector<T>& items, const T& item) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) return false;
    items.erase(found);
    return true;
}

}  // namespace

FrameHost::FrameHost(HostImage& source, HostImage& reference, HostImage& output, A_long amount,
                     OutputOrigin origin, const std::vector<PF_ParamDef>& definitions)
    : source_world_(source.World()), reference_world_(reference.World()), output_world_(output.World()) {
    in_data.inter.checkout_param = &FrameHost::CheckoutParam;
    in_data.inter.checkin_param = &FrameHost::CheckinParam;
    in_data.inter.abort = &FrameHost::Abort;
    in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
    in_data.current_time = kCurrentTime;
    in_data.time_step = kTimeStep;
    in_data.time_scale = kTimeScale;
    in_data.output_origin_x = origin.x;
    in_data.output_origin_y = origin.y;
    // Full resolution, square pixels.
    in_data.downsample_x = kSquarePixels;
    in_data.downsample_y = kSquarePixels;
    in_data.pixel_aspect_ratio = kSquarePixels;
    pre_render_callbacks.checkout_layer = &FrameHost::CheckoutLayer;
    // The three callbacks are set by position, so they must stay in the order of the record's
    // members.
    smart_render_callbacks = {&FrameHost::CheckoutLayerPixels, &FrameHost::CheckinLayerPixels,
                              &FrameHost::CheckoutOutput};

    PF_ParamDef input_layer{};
    input_layer.param_type = PF_Param_LAYER;
    input_layer.u.ld = source_world_;
    param_values_.push_back(input_layer);
    for (PF_ParamDef value : definitions) {
        // Every added layer shows the reference and every slider holds the amount, whatever
        // default the definition carries.
        if (value.param_type == PF_Param_LAYER) value.u.ld = reference_world_;
        if (value.param_type == PF_Param_SLIDER) value.u.sd.value = amount;
        param_values_.push_back(value);
    }
    // Pointers are taken only after the last push_back, because a growing vector may move its
    // elements. param_values_ never grows after this point.
    for (PF_ParamDef& value : param_values_) param_pointers_.push_back(&value);
}

PF_LRect FrameHost::OutputArea() const {
    // Shifts the output by minus the origin. For example, origin (10, 20) and a 100 x 50 output
    // give left -10, top -20, right 90, bottom 30.
    return {-in_data.output_origin_x, -in_data.output_origin_y, output_world_.width - in_data.output_origin_x,
            output_world_.height - in_data.output_origin_y};
}

void FrameHost::ExpectEverythingCheckedIn(const std::string& effect) const {
    if (!params_out_.empty()) {
        throw std::runtime_error(effect + " left " + std::to_string(params_out_.size()) +
                                 " parameter check-out(s) without a check-in");
    }
    if (!pixels_out_.empty()) {
        throw std::runtime_error(effect + " left the layer pixels of check-out id " +
                                 std::to_string(pixels_out_.front()) + " checked out");
    }
}

FrameHost& FrameHost::Of(PF_ProgPtr effect_ref) { return *reinterpret_cast<FrameHost*>(effect_ref); }

bool FrameHost::IsLayer(PF_ParamIndex index) const {
    return index >= 0 && std::size_t(index) < param_values_.size() &&
           param_values_[index].param_type == PF_Param_LAYER;
}

PF_EffectWorld* FrameHost::LayerWorld(PF_ParamIndex index) {
    // Index 0 is the source and any other index is the reference. Callers pass only indices that
    // IsLayer accepted, directly or through layer_checkouts_.
    return index == 0 ? &source_world_ : &reference_world_;
}

PF_Err FrameHost::CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long /*what_time*/,
                                A_long /*time_step*/, A_u_long /*time_scale*/, PF_ParamDef* param) {
    FrameHost& host = Of(effect_ref);
    if (param == nullptr || index < 0 || std::size_t(index) >= host.param_values_.size()) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    *param = host.param_values_[index];
    // The effect's own record is what it must hand back to CheckinParam, so that record's address
    // is what gets tracked.
    host.params_out_.push_back(param);
    return PF_Err_NONE;
}

PF_Err FrameHost::CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
    // The cast matches the list's element type for std::find.
    return Remove(Of(effect_ref).params_out_, static_cast<const PF_ParamDef*>(param)) ? PF_Err_NONE
                                                                                       : PF_Err_BAD_CALLBACK_PARAM;
}

// Nothing interrupts a render of this host; a poll counts as progress.
PF_Err FrameHost::Abort(PF_ProgPtr effect_ref) {
    FrameHost& host = Of(effect_ref);
    // on_abort_poll may be empty, so it is called only when set.
    if (host.on_abort_poll) host.on_abort_poll();
    return PF_Err_NONE;
}

PF_Err FrameHost::CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                                const PF_RenderRequest* request, A_long /*what_time*/, A_long /*time_step*/,
                                A_u_long /*time_scale*/, PF_CheckoutResult* result) {
    FrameHost& host = Of(effect_ref);
    if (request == nullptr || result == nullptr || !host.IsLayer(index)) return PF_Err_BAD_CALLBACK_PARAM;
    for (const auto& [id, layer] : host.layer_checkouts_) {
        // An id may be reused for the same layer, which adds a second entry, but never for a
        // different layer.
        if (id == checkout_id && layer != index) return PF_Err_BAD_CALLBACK_PARAM;
    }
    host.layer_checkouts_.emplace_back(checkout_id, index);
    // The whole record, as the host writes it: square pixels, not solid.
    const PF_EffectWorld& layer = *host.LayerWorld(index);
    // Nothing in request is read beyond the null check.
    PF_CheckoutResult full{};
    full.result_rect = WholeImage(layer);
    full.max_result_rect = full.result_rect;
    full.par = kSquarePixels;
    full.ref_width = layer.width;
    full.ref_height = layer.height;
    *result = full;
    return PF_Err_NONE;
}

PF_Err FrameHost::CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id, PF_EffectWorld** pixels) {
    FrameHost& host = Of(effect_ref);
    if (pixels == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    // The first entry with the id decides the layer. Each fetch is recorded, so fetching twice
    // needs two check-ins.
    for (const auto& [id, layer] : host.layer_checkouts_) {
        if (id != checkout_id) continue;
        *pixels = host.LayerWorld(layer);
        host.pixels_out_.push_back(checkout_id);
        return PF_Err_NONE;
    }
    // Only what pre-render asked for can be fetched.
    return PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err FrameHost::CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_id) {
    return Remove(Of(effect_ref).pixels_out_, checkout_id) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

PF_Err FrameHost::CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output) {
    // The output is not tracked, so it needs no check-in.
    if (output == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
    *output = &Of(effect_ref).output_world_;
    return PF_Err_NONE;
}
