#include "tone/reproducible_asinh.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ios>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

// MPFR exists only for the native build. The Windows build is held to the
// native bits by FixedBitsOnEveryBuild instead.
#ifndef _WIN32
#include <mpfr.h>
#endif

namespace {

using reproducible_asinh_internal::AsinhUnrounded;
using reproducible_asinh_internal::DoubleDouble;
using reproducible_asinh_internal::kTinyLimit;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr std::uint64_t kSignBit = 0x8000000000000000;
constexpr std::uint64_t kFractionBits = 0x000fffffffffffff;

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }
double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// SplitMix64: the same sequence on every build, with no library maths.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        return z ^ (z >> 31);
    }
    // Any finite double of either sign: every exponent equally likely.
    double AnyFinite() {
        for (;;) {
            const double x = FromBits(Next());
            if (std::isfinite(x)) return x;
        }
    }
    // Either sign, magnitude 2^e * [1, 2) with e uniform in [lo, hi].
    double WithExponent(int lo, int hi) {
        const std::uint64_t r = Next();
        const std::uint64_t exponent = 1023 + lo + (r >> 53) % (hi - lo + 1);
        return FromBits((r & kSignBit) | (exponent << 52) | (Next() & kFractionBits));
    }

private:
    std::uint64_t state_;
};

// Magnitudes where the evaluation changes form or the reduction changes k.
std::vector<double> BoundaryPoints() {
    std::vector<double> points = {kMinSubnormal, DBL_MIN, kTinyLimit, 0.25, 1.0, 2.0, 0x1p27, 0x1p64, DBL_MAX};
    // Below 2^27, k steps where w = a + sqrt(1 + a^2) passes sqrt2 * 2^k.
    for (int k = 0; k <= 28; ++k) {
        const double w = std::ldexp(kSqrt2, k);
        points.push_back((w - 1 / w) / 2);
    }
    // From 2^27 on, where a itself passes sqrt2 * 2^k.
    for (int k = 27; k <= 1023; ++k) points.push_back(std::ldexp(kSqrt2, k));
    return points;
}

bool Less(const DoubleDouble& a, const DoubleDouble& b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

// Walks the 2n + 1 doubles centred on p. The result may not drop, and where
// both neighbours are past the tiny range the unrounded value must rise
// strictly: that is what the monotonicity argument relies on.
void ExpectMonotoneAround(double p, int n) {
    double x = p;
    for (int i = 0; i < n; ++i) x = std::nextafter(x, -kInf);
    double result = ReproducibleAsinh(x);
    for (int i = 0; i < 2 * n && x < kInf; ++i) {
        const double next = std::nextafter(x, kInf);
        const double next_result = ReproducibleAsinh(next);
        if (!(next_result >= result)) {
            ADD_FAILURE() << "asinh(" << std::hexfloat << next << ") = " << next_result << " < asinh(" << x
                          << ") = " << result;
            return;
        }
        if (x >= kTinyLimit && next < kInf) {
            if (!Less(AsinhUnrounded(x), AsinhUnrounded(next))) {
                ADD_FAILURE() << "unrounded asinh does not rise from " << std::hexfloat << x << " to " << next;
                return;
            }
        }
        x = next;
        result = next_result;
    }
}

std::uint64_t HashOfResults() {
    Random random(2024);
    std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a over the result bits
    for (int i = 0; i < (1 << 20); ++i) {
        const double x = (i % 2 == 0) ? random.AnyFinite() : random.WithExponent(-30, 30);
        const std::uint64_t bits = Bits(ReproducibleAsinh(x));
        for (int byte = 0; byte < 8; ++byte) {
            hash = (hash ^ ((bits >> (8 * byte)) & 0xff)) * 0x100000001b3;
        }
    }
    return hash;
}

TEST(ReproducibleAsinh, SpecialValuesAndOddness) {
    const struct {
        double x;
        double want;
    } cases[] = {
        {0.0, 0.0},
        {kInf, kInf},
        {kMinSubnormal, kMinSubnormal},
        {DBL_MIN, DBL_MIN},
        {0x1.fffffffffffffp-27, 0x1.fffffffffffffp-27},  // largest input returned as is
        {kTinyLimit, kTinyLimit},                        // first evaluated one
        {0.25, 0x1.facfb2399e637p-3},
        {0.75, 0x1.62e42fefa39efp-1},   // ln 2: w = 2 exactly, so s = 0
        {1.0, 0x1.c34366179d427p-1},
        {1.875, 0x1.62e42fefa39efp+0},  // 2 ln 2: w = 4
        {0x1p27, 0x1.3687a9f1af2b1p+4},
        {DBL_MAX, 0x1.633ce8fb9f87ep+9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.x);
        EXPECT_EQ(Bits(ReproducibleAsinh(c.x)), Bits(c.want));
        EXPECT_EQ(Bits(ReproducibleAsinh(-c.x)), Bits(-c.want));
    }
    EXPECT_TRUE(std::isnan(ReproducibleAsinh(kNaN)));
    EXPECT_TRUE(std::isnan(ReproducibleAsinh(-kNaN)));

    Random random(7);
    for (int i = 0; i < 200000; ++i) {
        const double x = (i % 2 == 0) ? random.AnyFinite() : random.WithExponent(-30, 30);
        ASSERT_EQ(Bits(ReproducibleAsinh(-x)), Bits(ReproducibleAsinh(x)) ^ kSignBit) << std::hexfloat << x;
    }
}

TEST(ReproducibleAsinh, MonotoneAcrossNeighbours) {
    // Through zero: negative subnormals, -0, +0, positive subnormals.
    ExpectMonotoneAround(0.0, 5000);
    // Up to and onto infinity.
    ExpectMonotoneAround(DBL_MAX, 5000);
    for (double p : BoundaryPoints()) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << p);
        ExpectMonotoneAround(p, 1000);
        ExpectMonotoneAround(-p, 200);
    }
    for (int e = -1074; e <= 1023; ++e) {
        SCOPED_TRACE(e);
        ExpectMonotoneAround(std::ldexp(1.0, e), 200);
    }
}

// A hash of 2^20 results, recorded from the native build. The Windows build
// must reproduce it, also with the x87 control word set to single precision
// and rounding toward zero, as a host may leave it. Change it only together
// with a deliberate change of the results.
TEST(ReproducibleAsinh, FixedBitsOnEveryBuild) {
    constexpr std::uint64_t kRecordedHash = 0xbf28e78fc0e36155;
    EXPECT_EQ(HashOfResults(), kRecordedHash);
#if defined(__x86_64__) && defined(__GNUC__)
    std::uint16_t saved;
    asm volatile("fnstcw %0" : "=m"(saved));
    const std::uint16_t single_toward_zero = (saved & ~0x0f00) | 0x0c00;
    asm volatile("fldcw %0" : : "m"(single_toward_zero));
    const std::uint64_t hash = HashOfResults();
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(hash, kRecordedHash);
#endif
}

#ifndef _WIN32

class Mpfr {
public:
    Mpfr() { mpfr_init2(value_, 200); }
    ~Mpfr() { mpfr_clear(value_); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// n neighbours on each side of p, p included.
void AppendNeighbours(double p, int n, std::vector<double>& out) {
    double x = p;
    for (int i = 0; i < n; ++i) x = std::nextafter(x, -kInf);
    for (int i = 0; i <= 2 * n; ++i, x = std::nextafter(x, kInf)) out.push_back(x);
}

std::vector<double> AccuracySample() {
    std::vector<double> sample = {0.0, -0.0, kInf, -kInf, kNaN};
    Random random(11);
    for (int i = 0; i < 150000; ++i) sample.push_back(random.AnyFinite());
    for (int i = 0; i < 150000; ++i) sample.push_back(random.WithExponent(-30, 30));
    for (int i = 0; i < 20000; ++i) sample.push_back(random.WithExponent(-60, -20));
    for (int i = 0; i < 20000; ++i) sample.push_back(random.WithExponent(900, 1023));
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t r = random.Next();
        sample.push_back(FromBits((r & kSignBit) | (random.Next() & kFractionBits)));  // subnormal
    }
    std::vector<double> magnitudes;
    for (double p : BoundaryPoints()) AppendNeighbours(p, 40, magnitudes);
    AppendNeighbours(1.0, 5000, magnitudes);
    for (double x : magnitudes) {
        sample.push_back(x);
        sample.push_back(-x);
    }
    return sample;
}

// |result - asinh(x)| in units of the last place of asinh(x).
double UlpError(double result, mpfr_ptr exact, mpfr_ptr scratch) {
    const long ulp_exponent = std::max<long>(mpfr_get_exp(exact) - 53, -1074);
    mpfr_sub_d(scratch, exact, result, MPFR_RNDN);
    mpfr_mul_2si(scratch, scratch, -ulp_exponent, MPFR_RNDN);
    return std::fabs(mpfr_get_d(scratch, MPFR_RNDN));
}

// Against 200-bit MPFR: the result within 1 ulp, and the unrounded value
// within the 2^-98 relative error that the monotonicity argument assumes.
TEST(ReproducibleAsinh, AgreesWithMpfr) {
    Mpfr input, exact, scratch;
    long not_correctly_rounded = 0;
    double max_ulp_error = 0.0;
    double max_relative_error = 0.0;
    const std::vector<double> sample = AccuracySample();
    for (double x : sample) {
        mpfr_set_d(input.get(), x, MPFR_RNDN);
        mpfr_asinh(exact.get(), input.get(), MPFR_RNDN);
        const double nearest = mpfr_get_d(exact.get(), MPFR_RNDN);
        const double result = ReproducibleAsinh(x);
        if (!std::isfinite(nearest) || nearest == 0.0) {
            if (std::isnan(nearest)) {
                EXPECT_TRUE(std::isnan(result));
            } else {
                EXPECT_EQ(Bits(result), Bits(nearest)) << std::hexfloat << x;
            }
            continue;
        }
        if (result != nearest) ++not_correctly_rounded;
        const double ulp_error = UlpError(result, exact.get(), scratch.get());
        max_ulp_error = std::max(max_ulp_error, ulp_error);
        EXPECT_LE(ulp_error, 1.0) << std::hexfloat << x;

        const double a = std::fabs(x);
        if (a < kTinyLimit) continue;
        const DoubleDouble y = AsinhUnrounded(a);
        mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
        mpfr_sub_d(scratch.get(), exact.get(), y.hi, MPFR_RNDN);
        mpfr_sub_d(scratch.get(), scratch.get(), y.lo, MPFR_RNDN);
        mpfr_div(scratch.get(), scratch.get(), exact.get(), MPFR_RNDN);
        const double relative_error = std::fabs(mpfr_get_d(scratch.get(), MPFR_RNDN));
        max_relative_error = std::max(max_relative_error, relative_error);
        EXPECT_LE(relative_error, 0x1p-98) << std::hexfloat << x;
    }
    std::printf("[ asinh    ] %zu inputs: %ld not correctly rounded, max error %.6f ulp, "
                "unrounded max relative error 2^%.2f\n",
                sample.size(), not_correctly_rounded, max_ulp_error, std::log2(max_relative_error));
}

TEST(ReproducibleAsinh, ConstantsAreRoundedToNearest) {
    // A double-double d of v is right when d.hi = RN(v) and d.lo = RN(v - d.hi).
    const auto expect_nearest = [](const DoubleDouble& d, mpfr_ptr v, mpfr_ptr scratch) {
        EXPECT_EQ(Bits(d.hi), Bits(mpfr_get_d(v, MPFR_RNDN)));
        mpfr_sub_d(scratch, v, d.hi, MPFR_RNDN);
        EXPECT_EQ(Bits(d.lo), Bits(mpfr_get_d(scratch, MPFR_RNDN)));
    };
    Mpfr v, scratch;
    mpfr_const_log2(v.get(), MPFR_RNDN);
    expect_nearest(reproducible_asinh_internal::kLn2, v.get(), scratch.get());
    for (int j = 0; j < reproducible_asinh_internal::kAtanhTerms; ++j) {
        SCOPED_TRACE(j);
        mpfr_set_ui(v.get(), 1, MPFR_RNDN);
        mpfr_div_ui(v.get(), v.get(), 2 * j + 1, MPFR_RNDN);
        expect_nearest(reproducible_asinh_internal::kAtanhCoefficients[j], v.get(), scratch.get());
    }
}

#endif  // _WIN32

}  // namespace
