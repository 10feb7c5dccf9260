// Tone matching as an algorithm of the common render loop: a tone histogram
// per image (range pass, then bin pass), the tone map prepared from the two
// profiles as the transfer, and its pixel loop.
#pragma once

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/kernel_set.h"
#include "pixel/statistics_walk.h"
#include "tone/tone_bin_pass.h"
#include "tone/tone_histogram.h"
#include "tone/tone_kernels.h"
#include "tone/tone_profile.h"
#include "tone/tone_range_pass.h"
#include "tone/tone_transfer.h"

struct ToneMatching {
    using Statistics = ToneHistogram;
    using Transfer = ToneMap;
    template <typename Pixel>
    using Kernels = ToneKernels<Pixel>;

    static constexpr KernelBuilds<ToneKernels> kKernels{kToneKernelsSse2, kToneKernelsAvx2, kToneKernelsAvx512};

    static void Reset(ToneHistogram& histogram) { InitToneHistogram(histogram); }

    static constexpr int kPassesPerImage = 2;

    // The bin pass places pixels by the range, so the range pass comes first.
    // A range pass that met no usable pixel leaves the range empty (+inf to
    // -inf), and the bin pass could add nothing: it only polls.
    template <typename Pixel>
    static PF_Err Gather(const HostAbort& abort, const PF_EffectWorld& image, ToneHistogram& histogram,
                         const ToneKernels<Pixel>& kernels) {
        if (const PF_Err err = GatherToneRange<Pixel>(abort, image, histogram, kernels.range)) return err;
        if (!(histogram.min_asinh_luma <= histogram.max_asinh_luma)) return PollLikeWalks(abort, image, 1);
        return GatherToneBins<Pixel>(abort, image, histogram, kernels.bins);
    }

    static double TotalWeight(const ToneHistogram& histogram) { return histogram.total_weight; }

    // Both profiles, then what the pixel loop needs of them, once per frame.
    static void BuildTransfer(const ToneHistogram& source, const ToneHistogram& reference, ToneMap& map) {
        ToneProfilePair profiles;
        BuildToneProfile(profiles.source, source);
        BuildToneProfile(profiles.reference, reference);
        map = PrepareToneMap(profiles);
    }
};
