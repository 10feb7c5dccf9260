// The colour-balance kernels for eight lanes in AVX-512 registers, built with
// KERNEL_FLAGS_AVX512 (cmake/CompilerSettings.cmake).
#include "balance/balance_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<8> {};
}  // namespace

const BalanceKernelSet kBalanceKernelsAvx512 = MakeBalanceKernelSet<Lanes>();
