#include "tone/reproducible_asinh.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Why the result is monotone and within 1 ulp.
//
// u = 2^-53. For a = |x| we form a double-double (dd) Y = hi + lo near
// asinh(a) and return fl(hi + lo) with the sign of x, which makes the result
// odd by construction. Every operation is +, -, *, / or sqrt on doubles,
// rounded to nearest, or exact bit work on the exponent.
//
// Forms, by range of a:
//   a < 2^-26      a itself. asinh(a) lies in (a - a^3/6, a), and a^3/6 is
//                  below half the spacing of doubles under a (2^-54 a when a
//                  is a power of two, subnormals included), so a is asinh(a)
//                  correctly rounded. In the argument below, Y = asinh(a).
//   [2^-26, 1/4)   2 atanh(s), s = tanh(asinh(a)/2) = a / (1 + sqrt(1 + a^2)),
//                  s <= 0.124.
//   [1/4, 2^27)    log w, w = a + sqrt(1 + a^2) = 2^k m with m in [r/2, r),
//                  r = fl(sqrt 2), found from w.hi's bits and scaled exactly:
//                  log w = k ln2 + 2 atanh(s), s = (m - 1)/(m + 1),
//                  |s| <= 0.17158, 0 <= k <= 28.
//   [2^27, max]    log(2a) + 1/(4a^2) - d, 0 <= d <= 3/(32 a^4) < 2^-111;
//                  log 2a = (k + 1) ln2 + 2 atanh(s) with a = 2^k m as above;
//                  1/(4a^2) is dropped from 2^64 on (< 2^-130). x^2 is never
//                  formed here, so nothing overflows up to DBL_MAX.
//
// atanh(s) = s P(z), z = s^2 <= 0.02945, P(z) = sum_{j<20} z^j/(2j+1) >= 1.
// Truncation: sum_{j>=20} <= z^20/(41 (1-z)) < 2^-107 relative.
//
// Primitives (operands normalised, |lo| <= u|hi|; TwoSum and Dekker's TwoProd
// with Veltkamp splitting are exact: nothing split exceeds 2^30 and no error
// term comes near the subnormal range). Error bounds, first order in u^2 with
// the (1 + O(u)) factors rounded up:
//   dd + double     abs <= 3u^2 (|x| + |b|)  (two roundings of the low parts)
//   dd + dd         abs <= 4u^2 (|x| + |y|)
//   dd * dd         rel <= 9u^2   (xl*yl dropped, four roundings)
//   dd / dd         rel <= 13u^2  (x.hi - q1 y.hi is exact: remainder of a
//                                  rounded quotient; three roundings build the
//                                  remainder, one divides it)
//   sqrt dd         rel <= 6u^2   (r1^2 exact; the Newton step's own error is
//                                  9u^2/8)
//   k ln2           abs <= 1.32 k u^2  (hi + lo is within 2^-109 of ln2)
// For same-sign operands the additions are relative errors of 3u^2 and 4u^2.
//
// Series: Horner from j = 19; steps j >= 12 in plain double (relative error
// < 16u), the rest in double-double with coefficients off by < u^2. All terms
// are positive and z acc_{j+1} / acc_j <= theta = z/(1-z) < 0.0304, so an
// error made at step j reaches P damped by theta^j:
//   rel(P) <= (5u^2 + 9 theta u^2)/(1 - theta) + theta^12 16u + 2^-107 < 6.1u^2.
// z = s^2 is off by 9u^2, which moves P by < 0.1u^2; with the final s * P,
// 2 s P is within 16u^2 of 2 atanh(s) for the s passed in.
//
// Error of Y, per range:
//   [2^-26, 1/4)  1 + a^2: 3u^2; sqrt: 7.5u^2; + 1: 6.9u^2; a / that: 20u^2
//                 on s, which reaches atanh(s) times s/((1-s^2) atanh s) <=
//                 1.016. Total < 37u^2 relative.
//   [1/4, 2^27)   w: 10.5u^2 relative. m - 1 is exact from the computed m
//                 (Sterbenz, then TwoSum), so |s error| <= 13u^2 absolute;
//                 (2 atanh)' <= 2.061 and |2 atanh s| <= 0.347 give
//                 |log m error| < 33u^2; with k ln2 and the last addition
//                 <= (34.4 + 4.1k) u^2 absolute. asinh(a) >= 0.2475 (k <= 1)
//                 and >= (k - 1/2) ln2 (k >= 2): < 140u^2 relative.
//   [2^27, max]   m is exact, so |s error| <= 13u^2 * 0.1716; log m within
//                 10.2u^2; total <= (12.9 + 6.2 (k + 1)) u^2 with k + 1 in
//                 [28, 1025] against asinh(a) >= (k + 1/2) ln2: < 10u^2
//                 relative.
// So |Y - asinh(a)| < 140u^2 asinh(a) < 2^-98 asinh(a) for every a.
//
// Monotone: let x1 < x2 be neighbouring positive doubles, x1 in [2^e, 2^(e+1)),
// so x2 - x1 = 2^(e-52) > 2^-53 x1, and asinh(x2) - asinh(x1) >=
// (x2 - x1) / sqrt(1 + x2^2).
//   x1 < 1:  the gap is >= 2^-53.5 x1, while the two errors add up to
//            < 2^-98 (asinh x1 + asinh x2) <= 2^-96.9 x1.
//   x1 >= 1: sqrt(1 + x2^2) <= sqrt2 x2 <= 2^(e+1.5), so the gap is
//            >= 2^-53.5, while the errors add up to < 2^-98 * 1421 < 2^-87.
// So Y(x1) < Y(x2) wherever each is computed; no range limit needs a separate
// check. Round to nearest is monotone, so fl(Y(x1)) <= fl(Y(x2)). Oddness
// carries this to the negatives (across -0 == +0), and asinh(DBL_MAX) < 711
// sits below infinity.
//
// Accuracy: |fl(Y) - asinh(a)| <= ulp/2 + 2^-98 asinh(a) <= (1/2 + 2^-45) ulp,
// so the result is correctly rounded unless asinh(a) lies within 2^-45 ulp of
// the midpoint of two doubles.

namespace {

using reproducible_asinh_internal::DoubleDouble;
using reproducible_asinh_internal::kAtanhCoefficients;
using reproducible_asinh_internal::kAtanhTerms;
using reproducible_asinh_internal::kLn2;

constexpr std::uint64_t kSignBit = 0x8000000000000000;
constexpr std::uint64_t kFractionBits = 0x000fffffffffffff;
constexpr std::uint64_t kInfinityBits = 0x7ff0000000000000;
constexpr double kSmallLimit = 0x1p-2;
constexpr double kLargeLimit = 0x1p27;
constexpr double kNoCorrectionLimit = 0x1p64;
// fl(sqrt 2): a significand at or above it is halved, so m lies in [r/2, r).
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// Horner steps from here up run in plain double: their error reaches P damped
// by theta^12 < 2^-60.
constexpr int kFirstDoubleTerm = 12;

// s + e == a + b exactly, whatever the magnitudes.
DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double b_part = s - a;
    const double a_part = s - b_part;
    return {s, (a - a_part) + (b - b_part)};
}

// Veltkamp: a == hi + lo with both halves short enough that products of
// halves are exact. Valid for |a| < 2^996.
void Split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

// Dekker: p + e == a * b exactly, without a fused multiply-add.
DoubleDouble TwoProd(double a, double b) {
    const double p = a * b;
    double a_hi, a_lo, b_hi, b_lo;
    Split(a, a_hi, a_lo);
    Split(b, b_hi, b_lo);
    const double e = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return {p, e};
}

DoubleDouble Add(const DoubleDouble& x, double b) {
    const DoubleDouble s = TwoSum(x.hi, b);
    return TwoSum(s.hi, s.lo + x.lo);
}

DoubleDouble Add(const DoubleDouble& x, const DoubleDouble& y) {
    const DoubleDouble s = TwoSum(x.hi, y.hi);
    return TwoSum(s.hi, s.lo + (x.lo + y.lo));
}

DoubleDouble Mul(const DoubleDouble& x, const DoubleDouble& y) {
    const DoubleDouble p = TwoProd(x.hi, y.hi);
    return TwoSum(p.hi, p.lo + (x.hi * y.lo + x.lo * y.hi));
}

DoubleDouble Div(const DoubleDouble& x, const DoubleDouble& y) {
    const double q1 = x.hi / y.hi;
    const DoubleDouble p = TwoProd(q1, y.hi);
    // x.hi - p.hi and then - p.lo are exact; the rest is the correction's input.
    const double remainder = (((x.hi - p.hi) - p.lo) + x.lo) - q1 * y.lo;
    return TwoSum(q1, remainder / y.hi);
}

DoubleDouble Sqrt(const DoubleDouble& x) {
    const double r1 = std::sqrt(x.hi);
    const DoubleDouble square = TwoProd(r1, r1);
    const double residual = ((x.hi - square.hi) - square.lo) + x.lo;
    return TwoSum(r1, residual / (2.0 * r1));
}

// k ln2 for 0 <= k <= 1025: k * ln2.hi exactly, plus k * ln2.lo rounded.
DoubleDouble TimesLn2(int k) {
    const double factor = k;
    const DoubleDouble p = TwoProd(factor, kLn2.hi);
    return TwoSum(p.hi, p.lo + factor * kLn2.lo);
}

// 2^k for -1022 <= k <= 1023, built from its bits.
double Pow2(int k) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + k) << 52);
}

// Splits a positive normal v into 2^k * m with m in [r/2, r), exactly.
double Reduce(double v, int& k) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t fraction = bits & kFractionBits;
    const bool halve = fraction >= (std::bit_cast<std::uint64_t>(kSqrt2) & kFractionBits);
    k = static_cast<int>(bits >> 52) - 1023 + (halve ? 1 : 0);
    const std::uint64_t exponent = halve ? 1022 : 1023;
    return std::bit_cast<double>(fraction | (exponent << 52));
}

// 2 atanh(s) = 2 s P(s^2) for |s| <= 0.1716.
DoubleDouble TwiceAtanh(const DoubleDouble& s) {
    const DoubleDouble z = Mul(s, s);
    double tail = kAtanhCoefficients[kAtanhTerms - 1].hi;
    for (int j = kAtanhTerms - 2; j >= kFirstDoubleTerm; --j) {
        tail = tail * z.hi + kAtanhCoefficients[j].hi;
    }
    DoubleDouble sum = {tail, 0.0};
    for (int j = kFirstDoubleTerm - 1; j >= 0; --j) {
        sum = Add(Mul(sum, z), kAtanhCoefficients[j]);
    }
    const DoubleDouble atanh = Mul(s, sum);
    return {2.0 * atanh.hi, 2.0 * atanh.lo};
}

}  // namespace

namespace reproducible_asinh_internal {

DoubleDouble AsinhUnrounded(double a) {
    if (a < kSmallLimit) {
        const DoubleDouble root = Sqrt(Add(TwoProd(a, a), 1.0));
        return TwiceAtanh(Div({a, 0.0}, Add(root, 1.0)));
    }
    int k;
    DoubleDouble numerator, denominator;
    double correction = 0.0;
    if (a < kLargeLimit) {
        const DoubleDouble w = Add(Sqrt(Add(TwoProd(a, a), 1.0)), a);
        const double m_hi = Reduce(w.hi, k);
        const DoubleDouble m = {m_hi, w.lo * Pow2(-k)};
        // m.hi - 1 is exact (Sterbenz), so the numerator carries no rounding.
        numerator = TwoSum(m.hi - 1.0, m.lo);
        denominator = Add(m, 1.0);
    } else {
        const double m = Reduce(a, k);
        numerator = {m - 1.0, 0.0};
        denominator = TwoSum(m, 1.0);
        k += 1;  // log(2a)
        if (a < kNoCorrectionLimit) {
            const double half_inverse = 0.5 / a;
            correction = half_inverse * half_inverse;
        }
    }
    const DoubleDouble log_w = Add(TimesLn2(k), TwiceAtanh(Div(numerator, denominator)));
    return Add(log_w, correction);
}

}  // namespace reproducible_asinh_internal

double ReproducibleAsinh(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t magnitude_bits = bits & ~kSignBit;
    if (magnitude_bits >= kInfinityBits) return x + x;  // NaN quietened, infinity kept
    // Decided on the bits, so a host that treats subnormals as zero still gets x back.
    if (magnitude_bits < std::bit_cast<std::uint64_t>(reproducible_asinh_internal::kTinyLimit)) return x;
    const DoubleDouble y = reproducible_asinh_internal::AsinhUnrounded(std::bit_cast<double>(magnitude_bits));
    const double rounded = y.hi + y.lo;
    return (bits & kSignBit) ? -rounded : rounded;
}
