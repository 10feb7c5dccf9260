// The pixel kernels for the baseline: two lanes in SSE2 registers.
#include "pixel/pixel_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<2> {};
}  // namespace

const PixelKernelSet kPixelKernelsSse2 = MakePixelKernelSet<Lanes>();
