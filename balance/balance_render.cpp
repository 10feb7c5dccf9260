#include "balance/balance_render.h"

#include <type_traits>

#include "balance/balance_matching.h"
#include "pixel/depth_render_fn.h"
#include "pixel/render_loop.h"

static_assert(std::is_same_v<decltype(&RenderBalanceMatch8), DepthRenderFn>);
static_assert(std::is_same_v<decltype(&RenderBalanceMatch16), DepthRenderFn>);
static_assert(std::is_same_v<decltype(&RenderBalanceMatchFloat), DepthRenderFn>);

PF_Err RenderBalanceMatch8(const PF_InData* in_data, const PF_EffectWorld* source,
                           const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderFrame<PF_Pixel8, BalanceMatching>(in_data, source, reference, output, amount,
                                                      WidestSupportedInstructionSet());
}

PF_Err RenderBalanceMatch16(const PF_InData* in_data, const PF_EffectWorld* source,
                            const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderFrame<PF_Pixel16, BalanceMatching>(in_data, source, reference, output, amount,
                                                      WidestSupportedInstructionSet());
}

PF_Err RenderBalanceMatchFloat(const PF_InData* in_data, const PF_EffectWorld* source,
                               const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderFrame<PF_PixelFloat, BalanceMatching>(in_data, source, reference, output, amount,
                                                      WidestSupportedInstructionSet());
}
