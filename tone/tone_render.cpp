#include "tone/tone_render.h"

#include <type_traits>

#include "pixel/depth_render_fn.h"
#include "pixel/render_loop.h"
#include "tone/tone_matching.h"

PF_Err RenderToneMatch8(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                        PF_EffectWorld* output, double amount) {
    return RenderFrame<PF_Pixel8, ToneMatching>(in_data, source, reference, output, amount,
                                                WidestSupportedInstructionSet());
}

PF_Err RenderToneMatch16(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                         PF_EffectWorld* output, double amount) {
    return RenderFrame<PF_Pixel16, ToneMatching>(in_data, source, reference, output, amount,
                                                 WidestSupportedInstructionSet());
}

PF_Err RenderToneMatchFloat(const PF_InData* in_data, const PF_EffectWorld* source,
                            const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderFrame<PF_PixelFloat, ToneMatching>(in_data, source, reference, output, amount,
                                                    WidestSupportedInstructionSet());
}

static_assert(std::is_same_v<decltype(&RenderToneMatch8), DepthRenderFn>);
static_assert(std::is_same_v<decltype(&RenderToneMatch16), DepthRenderFn>);
static_assert(std::is_same_v<decltype(&RenderToneMatchFloat), DepthRenderFn>);
