# The Debian packages each command needs, in one place; sourced by the scripts.

# Compilers, CMake, GoogleTest, and the libraries the native build links:
# MPFR (the inverse hyperbolic sine's reference), OpenCV (the colour-balance
# cross-check), OpenImageIO (the render tool), Google Benchmark (bench/).
BUILD_PACKAGES=(
  cmake ninja-build g++ python3 pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libmpfr-dev libopencv-dev libopenimageio-dev
  g++-mingw-w64-x86-64
)

# wine runs the Windows build's tests; clang brings libFuzzer; the
# photographs the tool's tests render come with python3-skimage.
TEST_PACKAGES=(
  wine wine64 clang libclang-rt-14-dev python3-skimage
)
