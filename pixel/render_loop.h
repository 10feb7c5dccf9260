// The common render loop that every per-depth render routine is an
// instantiation of: measure source and reference, build a transfer, then
// place, map, blend and store every output pixel.
//
// An Algorithm is stated in render_algorithm.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host_api.h"
#include "pixel/floating_point_mode.h"
#include "pixel/host_abort.h"
#include "pixel/image_rows.h"
#include "pixel/instruction_set.h"
#include "pixel/render_algorithm.h"
#include "pixel/row_loop.h"
#include "pixel/statistics_walk.h"

namespace pixel_detail {

// Above 1 becomes 1, below 0 becomes 0; NaN stays NaN, so every later
// "amount > 0" test fails for it.
inline double ClampAmount(double amount) {
    if (amount > 1.0) return 1.0;
    if (amount < 0.0) return 0.0;
    return amount;
}

// Transparent black is all bits zero in every record, +0.0f included.
template <typename Pixel>
void FillTransparentBlack(Pixel* pixels, std::int64_t count) {
    if (count > 0) std::memset(pixels, 0, static_cast<std::size_t>(count) * sizeof(Pixel));
}

// Output columns [first, last) show source columns [first - origin_x, last - origin_x).
struct SourceSpan {
    std::int64_t first;
    std::int64_t last;
};

// In 64 bits, so that no origin or size can overflow the column arithmetic.
inline SourceSpan SourceColumns(A_long output_width, A_long origin_x, A_long source_width) {
    const std::int64_t width = output_width > 0 ? output_width : 0;
    std::int64_t first = origin_x;
    std::int64_t last = std::int64_t{origin_x} + source_width;
    if (first < 0) first = 0;
    if (last > width) last = width;
    if (first > width) first = width;
    if (last < first) last = first;
    return {first, last};
}

}  // namespace pixel_detail

// With the kernels of `kernels`, built for an instruction set this processor
// supports.
template <typename Pixel, typename Algorithm>
    requires RenderAlgorithm<Algorithm, Pixel>
PF_Err RenderFrame(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                   PF_EffectWorld* output, double amount, const typename Algorithm::template Kernels<Pixel>& kernels) {
    using namespace pixel_detail;
    if (!HasPixels(*output)) return PF_Err_NONE;
    const StandardFloatingPointMode standard_mode;
    const HostAbort abort(*in_data, standard_mode.host_control_word());

    typename Algorithm::Statistics source_stats;
    typename Algorithm::Statistics reference_stats;
    Algorithm::Reset(source_stats);
    Algorithm::Reset(reference_stats);

    const double clamped_amount = ClampAmount(amount);
    if (clamped_amount > 0.0 && reference != nullptr && reference->data != nullptr) {
        if (const PF_Err err = Algorithm::template Gather<Pixel>(abort, *source, source_stats, kernels)) {
            return err;
        }
        // Without usable source pixels the transfer stays inactive whatever
        // the reference holds: its passes still poll, but read nothing.
        const PF_Err err =
            Algorithm::TotalWeight(source_stats) > 0.0
                ? Algorithm::template Gather<Pixel>(abort, *reference, reference_stats, kernels)
                : PollLikeWalks(abort, *reference, Algorithm::kPassesPerImage);
        if (err) return err;
    }
    const bool active = clamped_amount > 0.0 && Algorithm::TotalWeight(source_stats) > 0.0 &&
                        Algorithm::TotalWeight(reference_stats) > 0.0;

    typename Algorithm::Transfer transfer;
    Algorithm::BuildTransfer(source_stats, reference_stats, transfer);

    const A_long origin_x = in_data->output_origin_x;
    const A_long origin_y = in_data->output_origin_y;
    const std::int64_t width = output->width;
    const SourceSpan span = SourceColumns(output->width, origin_x, source->width);
    const MapSpanFn<Pixel, typename Algorithm::Transfer> map_span = kernels.map;

    return ForEachRowPollingAbort(abort, output->height, [&](A_long y) {
        Pixel* const out_row = ImageRow<Pixel>(*output, y);
        const std::int64_t source_y = std::int64_t{y} - origin_y;
        const bool shows_source = source->data != nullptr && source_y >= 0 &&
                                  source_y < source->height && span.last > span.first;
        if (!shows_source) {
            FillTransparentBlack(out_row, width);
            return;
        }
        const Pixel* const shown = ImageRow<const Pixel>(*source, source_y) + (span.first - origin_x);
        const std::int64_t count = span.last - span.first;
        FillTransparentBlack(out_row, span.first);
        if (active) {
            map_span(transfer, shown, out_row + span.first, count, clamped_amount);
        } else {
            std::memmove(out_row + span.first, shown, static_cast<std::size_t>(count) * sizeof(Pixel));
        }
        FillTransparentBlack(out_row + span.last, width - span.last);
    });
}

// A per-depth render routine of an algorithm whose kKernels holds its kernel
// builds: the table for `Pixel` and this processor chosen once, then the loop.
template <typename Pixel, typename Algorithm>
    requires RenderAlgorithm<Algorithm, Pixel>
PF_Err RenderWithWidestKernels(const PF_InData* in_data, const PF_EffectWorld* source,
                               const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
    return RenderFrame<Pixel, Algorithm>(in_data, source, reference, output, amount,
                                         Algorithm::kKernels.template For<Pixel>(WidestSupportedInstructionSet()));
}
