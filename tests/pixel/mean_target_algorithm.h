// A minimal algorithm for exercising the common render loop: it measures
// each image's alpha-weighted mean colour in one pass and maps every usable
// pixel either to itself or to the reference's mean colour.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/lanes.h"
#include "pixel/map_span_lanes.h"
#include "pixel/render_loop.h"
#include "pixel/statistics_walk.h"
#include "pixel/straight_color.h"
#include "tests/reference/plain_pixel.h"

// Identity leaves each colour unchanged. ReferenceMean replaces it with the reference's
// alpha-weighted mean colour.
enum class TestMapping { Identity, ReferenceMean };

// Sums over usable pixels only: the total weight, and each straight channel multiplied by its
// pixel's weight. Each mean is then a sum divided by total_weight.
struct MeanStatistics {
    double total_weight;
    double weighted_sum[3];
};

namespace mean_target_detail {
// Baseline lanes, local to each unit that includes this header.
namespace {
struct Lanes : LaneTypes<2> {};
}  // namespace
}  // namespace mean_target_detail

template <typename Pixel>
struct MeanTargetKernels {
    MapSpanFn<Pixel, StraightColor> map;
};

// The mapping is fixed at compile time. The static members below are what RenderFrame<Pixel,
// Algorithm> is instantiated with in the render loop tests.
template <TestMapping kMapping>
struct MeanTargetAlgorithm {
    using Statistics = MeanStatistics;
    using Transfer = StraightColor;
    template <typename Pixel>
    using Kernels = MeanTargetKernels<Pixel>;
    using Lanes = mean_target_detail::Lanes;

    static void Reset(Statistics& stats) { stats = {}; }

    // One statistics pass per image. This is why the tests count a single poll pass for the source
    // and one for the reference.
    static constexpr int kPassesPerImage = 1;

    template <typename Pixel>
    static PF_Err Gather(const HostAbort& abort, const PF_EffectWorld& image, Statistics& stats,
                         const Kernels<Pixel>&) {
        // Pixels that Unpremultiply rejects add nothing, neither weight nor colour. The render
        // tests show that alpha 0 and NaN alpha are rejected.
        return WalkRows<Pixel>(abort, image, [&](const Pixel* row, A_long width) {
            for (A_long x = 0; x < width; ++x) {
                StraightColor color;
                double weight;
                if (!Unpremultiply(row[x], color, weight)) continue;
                stats.total_weight += weight;
                stats.weighted_sum[0] += weight * color.red;
                stats.weighted_sum[1] += weight * color.green;
                stats.weighted_sum[2] += weight * color.blue;
            }
        });
    }

    static double TotalWeight(const Statistics& stats) { return stats.total_weight; }

    // The source's statistics are ignored. With a reference total weight of zero, the transfer
    // stays all zero and no division is made. For example, a single opaque white reference pixel
    // (weight 1, colour 1, 1, 1) gives a transfer of 1, 1, 1.
    static void BuildTransfer(const Statistics&, const Statistics& reference, Transfer& transfer) {
        transfer = {};
        if (reference.total_weight > 0) {
            transfer = {reference.weighted_sum[0] / reference.total_weight,
                        reference.weighted_sum[1] / reference.total_weight,
                        reference.weighted_sum[2] / reference.total_weight};
        }
    }

    // Blending by the amount is left to MapSpan. The lambda only supplies the target straight
    // colour for each group of lanes.
    template <typename Pixel>
    static void MapRow(const Transfer& transfer, const Pixel* source, Pixel* output, std::int64_t count,
                       double amount) {
        ::MapSpan<Lanes>(source, output, count,
                         [&transfer](const ColorLanes<Lanes>& color) {
                             if constexpr (kMapping == TestMapping::Identity) {
                                 return color;
                             } else {
                                 // Splat copies each mean channel into every lane, so all pixels
                                 // in the span get the same target.
                                 return ColorLanes<Lanes>{Splat<Lanes>(transfer.red), Splat<Lanes>(transfer.green),
                                                          Splat<Lanes>(transfer.blue)};
                             }
                         },
                         amount);
    }

    // The one table: baseline lanes.
    template <typename Pixel>
    static constexpr Kernels<Pixel> kTable{&MapRow<Pixel>};
};
