// What the bin pass computes from one pixel's straight colour and weight,
// for kWidth pixels at once: its luma, and the chroma weight and colour
// cast it adds when it is near neutral. Each lane takes the steps of the
// rules for one pixel, in their order.
#pragma once

#include "pixel/lanes.h"

// Near black, channel / luma says nothing about colour: such pixels add no cast.
constexpr double kMinChromaLuma = 1e-6;

// Saturation at which a pixel stops counting as near-neutral; below it the
// chroma weight falls off with the square of the distance from this limit.
constexpr double kNeutralSaturationLimit = 0.45;

// Rec. 709 luma of straight, linear values. Both passes use this one
// expression, so every pixel of the bin pass lies in the recorded range.
template <typename L>
typename L::Real ToneLuma(const ColorLanes<L>& color) {
    return (0.7152 * color.green + 0.2126 * color.red) + 0.0722 * color.blue;
}

template <typename L>
struct NeutralChromaLanes {
    // A pixel that is not near neutral adds no chroma; its weight and casts
    // are -0.0, the one value whose addition changes no double (-0.0 and NaN
    // included), so that they can be added as if it did.
    typename L::Mask near_neutral;
    typename L::Real weight;
    typename L::Real cast[3];
};

template <typename L>
NeutralChromaLanes<L> NeutralChroma(const ColorLanes<L>& color, typename L::Real luma, typename L::Real alpha) {
    using Real = typename L::Real;
    // std::max({r, g, b}) and std::min({r, g, b}): the first of equal values.
    Real brightest = color.red;
    brightest = brightest < color.green ? color.green : brightest;
    brightest = brightest < color.blue ? color.blue : brightest;
    Real darkest = color.red;
    darkest = color.green < darkest ? color.green : darkest;
    darkest = color.blue < darkest ? color.blue : darkest;

    NeutralChromaLanes<L> chroma;
    chroma.near_neutral = Not<L>((darkest < 0.0) | (luma <= kMinChromaLuma) | (brightest <= kMinChromaLuma));
    // A lane that adds no chroma divides by 1 instead, so that none divides by 0.
    const Real one = Splat<L>(1.0), nothing = Splat<L>(-0.0);
    const Real saturation = (brightest - darkest) / (chroma.near_neutral ? brightest : one);
    Real falloff = 1.0 - saturation / kNeutralSaturationLimit;
    falloff = IfGreater<L>(falloff, Splat<L>(0.0));  // not above 0 becomes 0, NaN included
    const Real weight = (falloff * alpha) * falloff;
    chroma.weight = chroma.near_neutral ? weight : nothing;
    const Real safe_luma = chroma.near_neutral ? luma : one;
    chroma.cast[0] = chroma.near_neutral ? (color.red / safe_luma - 1.0) * weight : nothing;
    chroma.cast[1] = chroma.near_neutral ? (color.green / safe_luma - 1.0) * weight : nothing;
    chroma.cast[2] = chroma.near_neutral ? (color.blue / safe_luma - 1.0) * weight : nothing;
    return chroma;
}
