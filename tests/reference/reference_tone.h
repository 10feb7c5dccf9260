// The plain reading of tone matching's passes and colour mapping: an inverse
// hyperbolic sine for every pixel of both passes, the tone map worked out
// afresh for every pixel. The library's fast paths are checked against it.
#pragma once

#include "host/host_api.h"
#include "pixel/straight_color.h"
#include "tone/tone_histogram.h"
#include "tone/tone_profile.h"
#include "tone/tone_transfer.h"

namespace reference {

// One pass over the whole image, one pixel at a time.
template <typename Pixel>
PF_Err GatherToneStats(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram,
                       bool range_pass);

void LookupToneBand(const ToneProfile& profile, double luma, double (&cast)[3], double& confidence);

void TransferTone(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred);

// A render routine of tone matching in the plain render loop.
template <typename Pixel>
PF_Err RenderToneMatch(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                       PF_EffectWorld* output, double amount);

}  // namespace reference
