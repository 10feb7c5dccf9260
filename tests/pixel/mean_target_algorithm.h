// A minimal algorithm for exercising the common render loop: it measures
// each image's alpha-weighted mean colour in one pass and maps every usable
// pixel either to itself or to the reference's mean colour.
#pragma once

#include "host/host_api.h"
#include "pixel/statistics_walk.h"
#include "pixel/straight_color.h"

enum class TestMapping { Identity, ReferenceMean };

struct MeanStatistics {
    double total_weight;
    double weighted_sum[3];
};

template <TestMapping kMapping>
struct MeanTargetAlgorithm {
    using Statistics = MeanStatistics;
    using Transfer = StraightColor;

    static void Reset(Statistics& stats) { stats = {}; }

    template <typename Pixel>
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, Statistics& stats) {
        return WalkUsablePixels<Pixel>(in_data, image, [&](const StraightColor& color, double weight) {
            stats.total_weight += weight;
            stats.weighted_sum[0] += weight * color.red;
            stats.weighted_sum[1] += weight * color.green;
            stats.weighted_sum[2] += weight * color.blue;
        });
    }

    static double TotalWeight(const Statistics& stats) { return stats.total_weight; }

    static void BuildTransfer(const Statistics&, const Statistics& reference, Transfer& transfer) {
        transfer = {};
        if (reference.total_weight > 0) {
            transfer = {reference.weighted_sum[0] / reference.total_weight,
                        reference.weighted_sum[1] / reference.total_weight,
                        reference.weighted_sum[2] / reference.total_weight};
        }
    }

    static void Map(const Transfer& transfer, const StraightColor& color, StraightColor& mapped) {
        mapped = kMapping == TestMapping::Identity ? color : transfer;
    }
};
