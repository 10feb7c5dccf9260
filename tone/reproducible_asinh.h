// Inverse hyperbolic sine with the same bits on every build.
#pragma once

// asinh(x), within 1 ulp and correctly rounded but for astronomically rare
// inputs; odd, and non-decreasing over every double, so a threshold on the
// result can be turned into a threshold on x. Built only from operations that
// IEEE 754 rounds alike everywhere: the native and the mingw-w64 build give
// the same bits whatever x87 control word the host leaves. It does rely on the
// SSE rounding mode being the default, round to nearest.
double ReproducibleAsinh(double x);

// The pieces below are exposed for the tests, which check them against MPFR.
namespace reproducible_asinh_internal {

// The unevaluated sum hi + lo, kept with hi == fl(hi + lo).
struct DoubleDouble {
    double hi;
    double lo;
};

// ln 2, rounded to nearest as a double-double.
inline constexpr DoubleDouble kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

// atanh(s) = s * sum_j s^(2j) / (2j + 1); entry j is 1/(2j + 1) rounded to
// nearest as a double-double.
inline constexpr int kAtanhTerms = 20;
inline constexpr DoubleDouble kAtanhCoefficients[kAtanhTerms] = {
    {0x1p+0, 0x0p+0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59},
    {0x1.642c8590b2164p-5, 0x1.642c8590b2164p-60},
    {0x1.47ae147ae147bp-5, -0x1.eb851eb851eb8p-61},
    {0x1.2f684bda12f68p-5, 0x1.2f684bda12f68p-59},
    {0x1.1a7b9611a7b96p-5, 0x1.1a7b9611a7b96p-61},
    {0x1.0842108421084p-5, 0x1.0842108421084p-60},
    {0x1.f07c1f07c1f08p-6, -0x1.f07c1f07c1f08p-61},
    {0x1.d41d41d41d41dp-6, 0x1.075075075075p-60},
    {0x1.bacf914c1badp-6, -0x1.bacf914c1badp-60},
    {0x1.a41a41a41a41ap-6, 0x1.069069069069p-60},
};

// Below this ReproducibleAsinh returns x itself.
inline constexpr double kTinyLimit = 0x1p-26;

// hi + lo approximates asinh(a) for kTinyLimit <= a <= DBL_MAX with a
// relative error below 2^-98 (argued in reproducible_asinh.cpp);
// ReproducibleAsinh rounds it once.
DoubleDouble AsinhUnrounded(double a);

}  // namespace reproducible_asinh_internal
