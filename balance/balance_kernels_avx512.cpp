// The colour-balance kernels for AVX-512 registers, built with
// KERNEL_FLAGS_AVX512 (cmake/CompilerSettings.cmake): eight lanes for the
// pixel loop, four for the gathering pass, which waits on its running
// update and runs slower when 512-bit instructions lower the clock.
#include "balance/balance_kernels_instances.h"

namespace {
struct GatherLanes : LaneTypes<4> {};
struct MapLanes : LaneTypes<8> {};
}  // namespace

const BalanceKernelSet kBalanceKernelsAvx512 =
    MakeKernelSet<BalanceKernels, BalanceKernelTables<GatherLanes, MapLanes>>();
