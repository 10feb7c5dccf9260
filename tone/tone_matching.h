// Tone matching as an algorithm of the common render loop: a tone histogram
// per image (range pass, then bin pass), a profile pair as the transfer, and
// TransferTone as the colour mapping.
#pragma once

#include "host/host_api.h"
#include "pixel/straight_color.h"
#include "tone/tone_histogram.h"
#include "tone/tone_profile.h"
#include "tone/tone_transfer.h"

struct ToneMatching {
    using Statistics = ToneHistogram;
    using Transfer = ToneProfilePair;

    static void Reset(ToneHistogram& histogram) { InitToneHistogram(histogram); }

    // The bin pass places pixels by the range, so the range pass comes first.
    template <typename Pixel>
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, ToneHistogram& histogram) {
        if (const PF_Err err = GatherToneStats<Pixel>(in_data, image, histogram, /*range_pass=*/true)) {
            return err;
        }
        return GatherToneStats<Pixel>(in_data, image, histogram, /*range_pass=*/false);
    }

    static double TotalWeight(const ToneHistogram& histogram) { return histogram.total_weight; }

    static void BuildTransfer(const ToneHistogram& source, const ToneHistogram& reference,
                              ToneProfilePair& profiles) {
        BuildToneProfile(profiles.source, source);
        BuildToneProfile(profiles.reference, reference);
    }

    static void Map(const ToneProfilePair& profiles, const StraightColor& color, StraightColor& transferred) {
        TransferTone(profiles, color, transferred);
    }
};
