// The plain reading of the common render loop and of the statistics walk:
// one pixel at a time, converted by the one-pixel Unpremultiply. The render
// routines' fast paths are checked against it, bit for bit.
//
// A reference Algorithm supplies:
//   using Statistics;                       one image's measurement
//   using Transfer;                         built from two measurements
//   static void Reset(Statistics&);
//   template <typename Pixel>
//   static PF_Err Gather(const PF_InData&, const PF_EffectWorld&, Statistics&);
//                                           all of its passes over one image
//   static double TotalWeight(const Statistics&);
//   static void BuildTransfer(const Statistics& source, const Statistics& reference, Transfer&);
//   static void Map(const Transfer&, const StraightColor& in, StraightColor& out);
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/image_rows.h"
#include "pixel/pixel_traits.h"
#include "pixel/row_loop.h"
#include "pixel/straight_color.h"
#include "tests/reference/plain_pixel.h"

namespace reference {

// visit(const StraightColor&, double weight) for each usable pixel.
// An image without data is not walked and abort is not polled.
template <typename Pixel, typename Visit>
PF_Err WalkUsablePixels(const PF_InData& in_data, const PF_EffectWorld& image, Visit&& visit) {
    if (image.data == nullptr) return PF_Err_NONE;
    return ForEachRowPollingAbort(HostAbort(in_data), image.height, [&](A_long y) {
        const Pixel* const row = ImageRow<const Pixel>(image, y);
        for (A_long x = 0; x < image.width; ++x) {
            StraightColor color;
            double weight;
            if (Unpremultiply(row[x], color, weight)) visit(color, weight);
        }
    });
}

// Above 1 becomes 1, below 0 becomes 0; NaN stays NaN, so every later
// "amount > 0" test fails for it.
inline double ClampAmount(double amount) {
    if (amount > 1.0) return 1.0;
    if (amount < 0.0) return 0.0;
    return amount;
}

// The new colour blended with the old by the amount, premultiplied again.
inline double BlendPremultiplied(double original, double mapped, double amount, double weight) {
    return ((mapped - original) * amount + original) * weight;
}

template <typename Pixel, typename Algorithm>
PF_Err RenderFrame(const PF_InData* in_data, const PF_EffectWorld* source, const PF_EffectWorld* reference,
                   PF_EffectWorld* output, double amount) {
    using Traits = PlainPixel<Pixel>;
    if (!HasPixels(*output)) return PF_Err_NONE;

    typename Algorithm::Statistics source_stats;
    typename Algorithm::Statistics reference_stats;
    Algorithm::Reset(source_stats);
    Algorithm::Reset(reference_stats);

    const double clamped_amount = ClampAmount(amount);
    if (clamped_amount > 0.0 && reference != nullptr && reference->data != nullptr) {
        if (const PF_Err err = Algorithm::template Gather<Pixel>(*in_data, *source, source_stats)) return err;
        if (const PF_Err err = Algorithm::template Gather<Pixel>(*in_data, *reference, reference_stats)) return err;
    }
    const bool active = clamped_amount > 0.0 && Algorithm::TotalWeight(source_stats) > 0.0 &&
                        Algorithm::TotalWeight(reference_stats) > 0.0;

    typename Algorithm::Transfer transfer;
    Algorithm::BuildTransfer(source_stats, reference_stats, transfer);

    return ForEachRowPollingAbort(HostAbort(*in_data), output->height, [&](A_long y) {
        Pixel* const out_row = ImageRow<Pixel>(*output, y);
        const std::int64_t source_y = std::int64_t{y} - in_data->output_origin_y;
        const bool has_row = source->data != nullptr && source_y >= 0 && source_y < source->height;
        for (A_long x = 0; x < output->width; ++x) {
            const std::int64_t source_x = std::int64_t{x} - in_data->output_origin_x;
            if (!has_row || source_x < 0 || source_x >= source->width) {
                out_row[x] = Pixel{};  // transparent black
                continue;
            }
            // Read once: the copy and the conversion see the same pixel even
            // if the host hands the same memory as source and output.
            const Pixel pixel = ImageRow<const Pixel>(*source, source_y)[source_x];
            out_row[x] = pixel;
            if (!active) continue;
            StraightColor color;
            double weight;
            if (!Unpremultiply(pixel, color, weight)) continue;
            StraightColor mapped;
            Algorithm::Map(transfer, color, mapped);
            out_row[x].red = Traits::Store(BlendPremultiplied(color.red, mapped.red, clamped_amount, weight));
            out_row[x].green = Traits::Store(BlendPremultiplied(color.green, mapped.green, clamped_amount, weight));
            out_row[x].blue = Traits::Store(BlendPremultiplied(color.blue, mapped.blue, clamped_amount, weight));
        }
    });
}

}  // namespace reference
