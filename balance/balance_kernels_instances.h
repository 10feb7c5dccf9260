// The colour-balance kernel of one instruction set, for a unit built with
// its flags. `Lanes` must be declared in that unit's anonymous namespace, so
// that every instantiation stays local to it.
#pragma once

#include "balance/balance_kernels.h"
#include "balance/balance_transfer.h"
#include "pixel/color_block.h"
#include "pixel/lanes.h"

template <typename L>
void MapBalanceBlock(const BalanceTransfer& transfer, const ColorBlock& colors, MappedBlock& mapped) {
    for (int first = 0; first < LanesToFill(colors.count); first += L::kWidth) {
        const ColorLanes<L> color = {LoadLanes<L>(colors.red + first), LoadLanes<L>(colors.green + first),
                                     LoadLanes<L>(colors.blue + first)};
        const ColorLanes<L> out = ApplyBalanceTransferLanes<L>(transfer, color);
        StoreLanes<L>(mapped.red + first, out.red);
        StoreLanes<L>(mapped.green + first, out.green);
        StoreLanes<L>(mapped.blue + first, out.blue);
    }
}
