// The colour-balance kernel for the baseline: two lanes in SSE2 registers.
#include "balance/balance_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<2> {};
}  // namespace

const BalanceMapFn kBalanceMapSse2 = &MapBalanceBlock<Lanes>;
