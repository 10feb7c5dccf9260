/*
 * Renders tone matching at each of the three pixel depths by instantiating RenderWithWidestKernels
 * with that depth's pixel type and ToneMatching; in_data, the source and reference worlds, the
 * output world and amount pass through unchanged, and its PF_Err comes back as is.
 */
#include "tone/tone_render.h"

#include "pixel/render_loop.h"
#include "tone/tone_matching.h"

PF_Err RenderToneMatch8(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                        PF_EffectWorld* output, double amount) {
    // Only the pixel type in this template argument differs among the three functions.
    return RenderWithWidestKernels<PF_Pixel8, ToneMatching>(in_data, source, reference, output, amount);
}

PF_Err RenderToneMatch16(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                         PF_EffectWorld* output, double amount) {
    return RenderWithWidestKernels<PF_Pixel16, ToneMatching>(in_data, source, reference, output, amount);
}

PF_Err RenderToneMatchFloat(const PF_InData* in_data, const PF_EffectWorld* source,
                            const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderWithWidestKernels<PF_PixelFloat, ToneMatching>(in_data, source, reference, output, amount);
}
