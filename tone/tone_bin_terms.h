// What one group of kWidth pixels adds to the bins, laid out pixel by pixel
// as a bin holds its sums: the bin pass computes the terms in lanes (one
// pixel per lane, one term per register), but adds them pixel by pixel, so
// each pixel's six terms are put side by side once per group, with a few
// shuffles, rather than gathered lane by lane for every pixel. Only values
// move here; nothing is computed.
#pragma once

#include <cstdint>
#include <cstring>

#include "pixel/lanes.h"

constexpr std::int32_t kToneBinBytes = 6 * sizeof(double);

template <typename L>
struct ToneBinTerms {
    std::int32_t bin_offset[L::kWidth];  // bytes from the first bin to the pixel's
    // Per pixel, what it adds to its bin's weight, luma_sum, chroma_weight
    // and cast_sum[0] (the head), and to cast_sum[1] and cast_sum[2] (the tail).
    double head[L::kWidth][4];
    double tail[L::kWidth][2];
};

namespace tone_bin_terms_detail {

template <typename Vector>
void Store(double* to, const Vector& values) {
    std::memcpy(to, &values, sizeof values);
}

}  // namespace tone_bin_terms_detail

// Lane i of alpha, weighted_luma, chroma_weight and cast[0] becomes head[i],
// lane i of cast[1] and cast[2] becomes tail[i].
template <typename L>
void StoreToneBinTerms(typename L::Real alpha, typename L::Real weighted_luma, typename L::Real chroma_weight,
                       const typename L::Real (&cast)[3], ToneBinTerms<L>& terms) {
    using tone_bin_terms_detail::Store;
    if constexpr (L::kWidth == 2) {
        // Pairs of terms of one pixel: (alpha, weighted luma), (chroma weight, cast 0), (cast 1, cast 2).
        Store(terms.head[0], __builtin_shufflevector(alpha, weighted_luma, 0, 2));
        Store(terms.head[0] + 2, __builtin_shufflevector(chroma_weight, cast[0], 0, 2));
        Store(terms.head[1], __builtin_shufflevector(alpha, weighted_luma, 1, 3));
        Store(terms.head[1] + 2, __builtin_shufflevector(chroma_weight, cast[0], 1, 3));
        Store(terms.tail[0], __builtin_shufflevector(cast[1], cast[2], 0, 2));
        Store(terms.tail[1], __builtin_shufflevector(cast[1], cast[2], 1, 3));
    } else if constexpr (L::kWidth == 4) {
        // Interleaved pairs first, (alpha, weighted luma) and (chroma weight,
        // cast 0) of pixels 0 and 1, and of 2 and 3; then one pixel's two pairs.
        const DoubleLanes4 luma_low = __builtin_shufflevector(alpha, weighted_luma, 0, 4, 1, 5);
        const DoubleLanes4 luma_high = __builtin_shufflevector(alpha, weighted_luma, 2, 6, 3, 7);
        const DoubleLanes4 chroma_low = __builtin_shufflevector(chroma_weight, cast[0], 0, 4, 1, 5);
        const DoubleLanes4 chroma_high = __builtin_shufflevector(chroma_weight, cast[0], 2, 6, 3, 7);
        Store(terms.head[0], __builtin_shufflevector(luma_low, chroma_low, 0, 1, 4, 5));
        Store(terms.head[1], __builtin_shufflevector(luma_low, chroma_low, 2, 3, 6, 7));
        Store(terms.head[2], __builtin_shufflevector(luma_high, chroma_high, 0, 1, 4, 5));
        Store(terms.head[3], __builtin_shufflevector(luma_high, chroma_high, 2, 3, 6, 7));
        Store(terms.tail[0], __builtin_shufflevector(cast[1], cast[2], 0, 4, 1, 5));
        Store(terms.tail[2], __builtin_shufflevector(cast[1], cast[2], 2, 6, 3, 7));
    } else {
        static_assert(L::kWidth == 8, "two, four or eight lanes");
        // The same in four quarters: pixels 0 and 1, 2 and 3, 4 and 5, 6 and 7.
        const DoubleLanes8 luma_low = __builtin_shufflevector(alpha, weighted_luma, 0, 8, 1, 9, 2, 10, 3, 11);
        const DoubleLanes8 luma_high = __builtin_shufflevector(alpha, weighted_luma, 4, 12, 5, 13, 6, 14, 7, 15);
        const DoubleLanes8 chroma_low = __builtin_shufflevector(chroma_weight, cast[0], 0, 8, 1, 9, 2, 10, 3, 11);
        const DoubleLanes8 chroma_high = __builtin_shufflevector(chroma_weight, cast[0], 4, 12, 5, 13, 6, 14, 7, 15);
        Store(terms.head[0], __builtin_shufflevector(luma_low, chroma_low, 0, 1, 8, 9, 2, 3, 10, 11));
        Store(terms.head[2], __builtin_shufflevector(luma_low, chroma_low, 4, 5, 12, 13, 6, 7, 14, 15));
        Store(terms.head[4], __builtin_shufflevector(luma_high, chroma_high, 0, 1, 8, 9, 2, 3, 10, 11));
        Store(terms.head[6], __builtin_shufflevector(luma_high, chroma_high, 4, 5, 12, 13, 6, 7, 14, 15));
        Store(terms.tail[0], __builtin_shufflevector(cast[1], cast[2], 0, 8, 1, 9, 2, 10, 3, 11));
        Store(terms.tail[4], __builtin_shufflevector(cast[1], cast[2], 4, 12, 5, 13, 6, 14, 7, 15));
    }
}
