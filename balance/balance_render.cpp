/*
 * Entry points for 8-bit, 16-bit and float frames. Each one instantiates the shared
 * RenderWithWidestKernels loop for its pixel type, with BalanceMatching supplying the statistics
 * record, kernel tables, gathering pass and transfer. The loop's error code is returned as it is.
 */
#include "balance/balance_render.h"

#include "balance/balance_matching.h"
#include "pixel/render_loop.h"

PF_Err RenderBalanceMatch8(const PF_InData* in_data, const PF_EffectWorld* source,
                           const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderWithWidestKernels<PF_Pixel8, BalanceMatching>(in_data, source, reference, output, amount);
}

PF_Err RenderBalanceMatch16(const PF_InData* in_data, const PF_EffectWorld* source,
                            const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderWithWidestKernels<PF_Pixel16, BalanceMatching>(in_data, source, reference, output, amount);
}

PF_Err RenderBalanceMatchFloat(const PF_InData* in_data, const PF_EffectWorld* source,
                               const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderWithWidestKernels<PF_PixelFloat, BalanceMatching>(in_data, source, reference, output, amount);
}
