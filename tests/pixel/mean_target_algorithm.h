// A minimal algorithm for exercising the common render loop: it measures
// each image's alpha-weighted mean colour in one pass and maps every usable
// pixel either to itself or to the reference's mean colour.
#pragma once

#include "host/host_api.h"
#include "pixel/color_block.h"
#include "pixel/instruction_set.h"
#include "pixel/pixel_kernels.h"
#include "pixel/render_loop.h"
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
    static PF_Err Gather(const PF_InData& in_data, const PF_EffectWorld& image, Statistics& stats,
                         InstructionSet instruction_set) {
        return WalkUsableBlocks<Pixel>(in_data, image, PixelKernelsFor<Pixel>(instruction_set).unpremultiply,
                                       [&](const ColorBlock& block) {
                                           for (int i = 0; i < block.count; ++i) {
                                               if (!block.usable[i]) continue;
                                               stats.total_weight += block.weight[i];
                                               stats.weighted_sum[0] += block.weight[i] * block.red[i];
                                               stats.weighted_sum[1] += block.weight[i] * block.green[i];
                                               stats.weighted_sum[2] += block.weight[i] * block.blue[i];
                                           }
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

    static void Map(const Transfer& transfer, const ColorBlock& colors, MappedBlock& mapped) {
        for (int i = 0; i < colors.count; ++i) {
            const bool identity = kMapping == TestMapping::Identity;
            mapped.red[i] = identity ? colors.red[i] : transfer.red;
            mapped.green[i] = identity ? colors.green[i] : transfer.green;
            mapped.blue[i] = identity ? colors.blue[i] : transfer.blue;
        }
    }

    static MapBlockFn<Transfer> MapBlock(InstructionSet) { return &Map; }
};
