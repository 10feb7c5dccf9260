// Tone matching's kernel table: for one pixel record, the row kernels of
// the range pass, the bin pass and the pixel loop, as one unit builds them
// for one instruction set.
#pragma once

#include "pixel/kernel_set.h"
#include "pixel/map_span_lanes.h"
#include "tone/tone_bin_pass.h"
#include "tone/tone_range_pass.h"
#include "tone/tone_transfer.h"

template <typename Pixel>
struct ToneKernels {
    ToneRangeRowFn<Pixel> range;
    ToneBinsRowFn<Pixel> bins;
    MapSpanFn<Pixel, ToneMap> map;
};

using ToneKernelSet = KernelSet<ToneKernels>;

// One set per instruction set, each defined in a unit built for it.
extern const ToneKernelSet kToneKernelsSse2, kToneKernelsAvx2, kToneKernelsAvx512;
