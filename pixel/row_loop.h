// The one row loop of every pass over an image: rows in order, the host's
// abort callback polled before each row whose index is a multiple of 32.
#pragma once

#include "host/host_api.h"
#include "pixel/host_abort.h"

constexpr A_long kAbortPollInterval = 32;

// Visits rows 0 .. height-1 (none when height <= 0). A nonzero abort result
// is returned at once; the rows before it have been visited.
template <typename VisitRow>
PF_Err ForEachRowPollingAbort(const HostAbort& abort, A_long height, VisitRow&& visit_row) {
    for (A_long y = 0; y < height; ++y) {
        if (y % kAbortPollInterval == 0) {
            if (const PF_Err err = abort.Poll()) return err;
        }
        visit_row(y);
    }
    return PF_Err_NONE;
}
