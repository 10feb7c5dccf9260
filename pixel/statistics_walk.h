// How every statistics pass walks its one image: the whole image in its own
// coordinates, row by row, each row handed on whole. The output origin plays
// no part.
#pragma once

#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/image_rows.h"
#include "pixel/row_loop.h"

// visit_row(const Pixel* row, A_long width) for every row, in order; the pass
// takes the row's usable pixels left to right. An image without data is not
// walked and abort is not polled.
template <typename Pixel, typename VisitRow>
PF_Err WalkRows(const HostAbort& abort, const PF_EffectWorld& image, VisitRow&& visit_row) {
    if (image.data == nullptr) return PF_Err_NONE;
    return ForEachRowPollingAbort(abort, image.height, [&](A_long y) {
        visit_row(ImageRow<const Pixel>(image, y), image.width);
    });
}

// The polls of `passes` walks over the image and nothing else: for passes
// whose measurement can no longer change the output. The host sees the same
// calls to abort, and an error ends them where it would end the walks.
inline PF_Err PollLikeWalks(const HostAbort& abort, const PF_EffectWorld& image, int passes) {
    if (image.data == nullptr) return PF_Err_NONE;
    for (int pass = 0; pass < passes; ++pass) {
        if (const PF_Err err = ForEachRowPollingAbort(abort, image.height, [](A_long) {})) return err;
    }
    return PF_Err_NONE;
}
