// The commands through which a host has one frame rendered.
#pragma once

#include "tools/render_frame/effect_session.h"
#include "tools/render_frame/frame_host.h"
#include "tools/render_frame/render_choices.h"

// Smart path: PF_Cmd_SMART_PRE_RENDER, asking for the output's area at
// `depth`, then PF_Cmd_SMART_RENDER. Older path: PF_Cmd_RENDER with the
// parameter values and the output; 8 or 16 bits only, which the caller
// ensures. Throws std::runtime_error on an error from the effect, or when it
// leaves anything checked out.
void RenderThroughEffect(EffectSession& session, FrameHost& host, RenderPath path, BitDepth depth);
