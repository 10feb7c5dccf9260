// The colour-balance kernels for four lanes in AVX2 registers, built with
// KERNEL_FLAGS_AVX2 (cmake/CompilerSettings.cmake).
#include "balance/balance_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<4> {};
}  // namespace

const BalanceKernelSet kBalanceKernelsAvx2 =
    MakeKernelSet<BalanceKernels, BalanceKernelTables<Lanes, Lanes>>();
