// The tone kernels for the baseline: two lanes in SSE2 registers.
#include "tone/tone_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<2> {};
}  // namespace

const ToneKernelSet kToneKernelsSse2 = MakeKernelSet<ToneKernels, ToneKernelTables<Lanes>>();
