// The colour-balance kernels for the baseline: two lanes in SSE2 registers.
#include "balance/balance_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<2> {};
}  // namespace

const BalanceKernelSet kBalanceKernelsSse2 =
    MakeKernelSet<BalanceKernels, BalanceKernelTables<Lanes, Lanes>>();
