// Rec. 709 luma of straight, linear values, for kWidth colours at once: the
// one expression of luma that the range pass, the bin pass and the tone map
// all call, so that every pixel of the bin pass lies in the recorded range
// and the map reads a pixel's tone as the passes measured it.
#pragma once

#include "pixel/lanes.h"

template <typename L>
typename L::Real ToneLuma(const ColorLanes<L>& color) {
    return (0.7152 * color.green + 0.2126 * color.red) + 0.0722 * color.blue;
}
