// The per-pixel kernel of colour balance, built for each instruction set,
// and the choice among them.
#pragma once

#include "balance/balance_transfer.h"
#include "pixel/color_block.h"
#include "pixel/instruction_set.h"

// The colour mapping of a BalanceTransfer for every pixel of a block.
using BalanceMapFn = void (*)(const BalanceTransfer& transfer, const ColorBlock& colors, MappedBlock& mapped);

// One per instruction set, each defined in a unit built for it.
extern const BalanceMapFn kBalanceMapSse2;
extern const BalanceMapFn kBalanceMapAvx2;
extern const BalanceMapFn kBalanceMapAvx512;

// `set` must be supported by this processor.
inline BalanceMapFn BalanceMapFor(InstructionSet set) {
    return set == InstructionSet::kAvx512 ? kBalanceMapAvx512
           : set == InstructionSet::kAvx2 ? kBalanceMapAvx2
                                          : kBalanceMapSse2;
}
