// What the common render loop (render_loop.h) takes from an algorithm, for
// one pixel record: its measurement of an image and the passes that fill it,
// the transfer built from two measurements, and the kernel table whose pixel
// loop maps a span while the transfer is active.
#pragma once

#include <concepts>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/map_span_lanes.h"

template <typename Algorithm, typename Pixel>
concept RenderAlgorithm = requires(const HostAbort& abort, const PF_EffectWorld& image,
                                   typename Algorithm::Statistics& statistics,
                                   const typename Algorithm::Statistics& measured,
                                   typename Algorithm::Transfer& transfer,
                                   const typename Algorithm::template Kernels<Pixel>& kernels) {
    // Empties one image's measurement.
    Algorithm::Reset(statistics);
    // All of the algorithm's passes over one image, with the call's kernels:
    // 0, or the abort callback's code unchanged.
    { Algorithm::template Gather<Pixel>(abort, image, statistics, kernels) } -> std::same_as<PF_Err>;
    // How many walks over an image Gather makes, each polling abort.
    { Algorithm::kPassesPerImage } -> std::convertible_to<int>;
    // The measured weight: the transfer is active only when both images have some.
    { Algorithm::TotalWeight(measured) } -> std::same_as<double>;
    // From the source's measurement and the reference's.
    Algorithm::BuildTransfer(measured, measured, transfer);
    // The pixel loop over a span while the transfer is active.
    { kernels.map } -> std::convertible_to<MapSpanFn<Pixel, typename Algorithm::Transfer>>;
};
