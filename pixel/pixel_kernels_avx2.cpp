// The pixel kernels for four lanes in AVX2 registers, built with
// KERNEL_FLAGS_AVX2 (cmake/CompilerSettings.cmake).
#include "pixel/pixel_kernels_instances.h"

namespace {
struct Lanes : LaneTypes<4> {};
}  // namespace

const PixelKernelSet kPixelKernelsAvx2 = MakePixelKernelSet<Lanes>();
