// The tone kernels for eight lanes in AVX-512 registers, built with
// KERNEL_FLAGS_AVX512 (cmake/CompilerSettings.cmake).
#include "tone/tone_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<8> {};
}  // namespace

const ToneKernelSet kToneKernelsAvx512 = MakeKernelSet<ToneKernels, ToneKernelTables<Lanes>>();
