// The tone kernels for four lanes in AVX2 registers, built with
// KERNEL_FLAGS_AVX2 (cmake/CompilerSettings.cmake).
#include "tone/tone_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<4> {};
}  // namespace

const ToneKernelSet kToneKernelsAvx2 = MakeKernelSet<ToneKernels, ToneKernelTables<Lanes>>();
