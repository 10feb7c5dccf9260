#include "tools/render_frame/render_commands.h"

#include <stdexcept>

namespace {

// The whole frame, not one field of it.
constexpr PF_Field kWholeFrame = 0;

void RenderSmart(EffectSession& session, FrameHost& host, BitDepth depth) {
    PF_RenderRequest request{};
    request.rect = host.OutputArea();
    request.field = kWholeFrame;
    request.channel_mask = PF_ChannelMask_ARGB;
    const A_short bitdepth = static_cast<A_short>(Bits(depth));

    PF_OutData out_data{};
    PF_PreRenderInput pre_render_input{};
    pre_render_input.output_request = request;
    pre_render_input.bitdepth = bitdepth;
    PF_PreRenderOutput pre_render_output{};
    PF_PreRenderExtra pre_render_extra{&pre_render_input, &pre_render_output, &host.pre_render_callbacks};
    session.Send(PF_Cmd_SMART_PRE_RENDER, &host.in_data, &out_data, nullptr, nullptr, &pre_render_extra);

    // The output is the whole area asked for: what the effect reports as its
    // result there is where the source lies, and it writes the rest as
    // transparent black itself.
    PF_SmartRenderInput smart_render_input{};
    smart_render_input.output_request = request;
    smart_render_input.bitdepth = bitdepth;
    PF_SmartRenderExtra smart_render_extra{&smart_render_input, &host.smart_render_callbacks};
    session.Send(PF_Cmd_SMART_RENDER, &host.in_data, &out_data, nullptr, nullptr, &smart_render_extra);
}

void RenderOlder(EffectSession& session, FrameHost& host, BitDepth depth) {
    if (depth == BitDepth::Float) throw std::logic_error("the older render call carries no float images");
    PF_OutData out_data{};
    session.Send(PF_Cmd_RENDER, &host.in_data, &out_data, host.ParamList(), host.OutputWorld(), nullptr);
}

}  // namespace

void RenderThroughEffect(EffectSession& session, FrameHost& host, RenderPath path, BitDepth depth) {
    switch (path) {
        case RenderPath::Smart: RenderSmart(session, host, depth); break;
        case RenderPath::Older: RenderOlder(session, host, depth); break;
    }
    host.ExpectEverythingCheckedIn(session.registration().display_name);
}
