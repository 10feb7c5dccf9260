// Lanes: the doubles of several pixels computed side by side. Each lane gets
// exactly the scalar code's arithmetic: +, -, *, / and comparisons act on
// every lane as IEEE 754 acts on one double; with -ffp-contract=off and no
// FMA flag no product is fused with a sum, and nothing is reassociated or
// replaced by a reciprocal. So a kernel written once over a lanes type gives
// the same bits at every width.
//
// A kernel is a function template over a lanes type L with
//   L::kWidth  lanes per register (1 is plain double, for one pixel at a time)
//   L::Real    kWidth doubles
//   L::Mask    a lane-wise comparison result; `mask ? a : b` selects per lane
//   L::Int32   kWidth 32-bit integers
// and, for reading and writing pixels, kWidth and 2 kWidth 32-bit words and
// floats (Uint32, Uint32Pair, Float, FloatPair).
//
// Each instruction set's kernels are instantiated in a translation unit of
// their own, compiled with that set's flags, which derives its lanes type in
// an anonymous namespace. Every instantiation is then local to that unit, so
// the linker can never merge a wide copy of a kernel into baseline code. The
// few operations GCC's vectors lack (a mask's bits, gathers) use the
// compiler's intrinsics, which are always inlined.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

// GCC's vector types. Where one is wider than the instruction set's
// registers, GCC splits it; none is passed to or returned from a function
// that is not inlined, where the split would change the calling convention.
typedef double DoubleLanes2 __attribute__((vector_size(16)));
typedef double DoubleLanes4 __attribute__((vector_size(32)));
typedef double DoubleLanes8 __attribute__((vector_size(64)));
typedef std::int32_t Int32Lanes2 __attribute__((vector_size(8)));
typedef std::int32_t Int32Lanes4 __attribute__((vector_size(16)));
typedef std::int32_t Int32Lanes8 __attribute__((vector_size(32)));
typedef std::uint32_t Uint32Lanes2 __attribute__((vector_size(8)));
typedef std::uint32_t Uint32Lanes4 __attribute__((vector_size(16)));
typedef std::uint32_t Uint32Lanes8 __attribute__((vector_size(32)));
typedef std::uint32_t Uint32Lanes16 __attribute__((vector_size(64)));
typedef float FloatLanes2 __attribute__((vector_size(8)));
typedef float FloatLanes4 __attribute__((vector_size(16)));
typedef float FloatLanes8 __attribute__((vector_size(32)));
typedef float FloatLanes16 __attribute__((vector_size(64)));

template <int kLanes>
struct LaneTypes;

template <>
struct LaneTypes<1> {
    static constexpr int kWidth = 1;
    using Real = double;
    using Mask = bool;
    using Int32 = std::int32_t;
};

template <int kLanes, typename RealVector, typename Int32Vector, typename Uint32Vector, typename Uint32PairVector,
          typename FloatVector, typename FloatPairVector>
struct VectorLaneTypes {
    static constexpr int kWidth = kLanes;
    using Real = RealVector;
    // What comparing two Real gives: 64-bit lanes of all ones or all zeros.
    using Mask = decltype(RealVector{} < RealVector{});
    using Int32 = Int32Vector;
    using Uint32 = Uint32Vector;
    using Uint32Pair = Uint32PairVector;
    using Float = FloatVector;
    using FloatPair = FloatPairVector;
};

template <>
struct LaneTypes<2> : VectorLaneTypes<2, DoubleLanes2, Int32Lanes2, Uint32Lanes2, Uint32Lanes4, FloatLanes2, FloatLanes4> {};
template <>
struct LaneTypes<4> : VectorLaneTypes<4, DoubleLanes4, Int32Lanes4, Uint32Lanes4, Uint32Lanes8, FloatLanes4, FloatLanes8> {};
template <>
struct LaneTypes<8>
    : VectorLaneTypes<8, DoubleLanes8, Int32Lanes8, Uint32Lanes8, Uint32Lanes16, FloatLanes8, FloatLanes16> {};

// A straight colour in each lane.
template <typename L>
struct ColorLanes {
    typename L::Real red, green, blue;
};

// Every lane `value`; -0.0 and NaN payloads included.
template <typename L>
typename L::Real Splat(double value) {
    if constexpr (L::kWidth == 1) {
        return value;
    } else {
        typename L::Real lanes;
        for (int i = 0; i < L::kWidth; ++i) lanes[i] = value;
        return lanes;
    }
}

template <typename L>
void StoreLanes(double* values, typename L::Real lanes) {
    std::memcpy(values, &lanes, sizeof lanes);
}

template <typename L>
void StoreLanes(std::int32_t* values, typename L::Int32 lanes) {
    std::memcpy(values, &lanes, sizeof lanes);
}

// What fabs gives: the sign bit cleared, NaN included.
template <typename L>
typename L::Real Abs(typename L::Real value) {
    if constexpr (L::kWidth == 1) {
        return __builtin_fabs(value);
    } else {
        typename L::Mask bits;
        std::memcpy(&bits, &value, sizeof bits);
        bits &= typename L::Mask{} + 0x7fffffffffffffff;
        std::memcpy(&value, &bits, sizeof bits);
        return value;
    }
}

// The conversions below take one instruction each at every width; GCC's
// generic conversion splits the wider ones into halves. The zero-masked
// forms, every lane enabled, start from a defined register.

// Truncated toward zero, as a cast to an integer truncates; `value` must lie
// within the range of int32 (NaN never reaches here).
template <typename L>
typename L::Int32 TruncateToInt32(typename L::Real value) {
    if constexpr (L::kWidth == 1) {
        return static_cast<std::int32_t>(value);
    } else if constexpr (L::kWidth == 8) {
        return reinterpret_cast<typename L::Int32>(_mm512_maskz_cvttpd_epi32(0xFF, reinterpret_cast<__m512d>(value)));
    } else {
        return __builtin_convertvector(value, typename L::Int32);
    }
}

// Exact: every int32 is a double.
template <typename L>
typename L::Real ToReal(typename L::Int32 value) {
    if constexpr (L::kWidth == 1) {
        return value;
    } else if constexpr (L::kWidth == 8) {
        return reinterpret_cast<typename L::Real>(_mm512_maskz_cvtepi32_pd(0xFF, reinterpret_cast<__m256i>(value)));
    } else {
        return __builtin_convertvector(value, typename L::Real);
    }
}

// Exact: every float is a double.
template <typename L>
typename L::Real ToReal(typename L::Float value) {
    if constexpr (L::kWidth == 8) {
        return reinterpret_cast<typename L::Real>(_mm512_maskz_cvtps_pd(0xFF, reinterpret_cast<__m256>(value)));
    } else {
        return __builtin_convertvector(value, typename L::Real);
    }
}

// Rounded to the nearest float, as a cast rounds.
template <typename L>
typename L::Float ToFloat(typename L::Real value) {
    if constexpr (L::kWidth == 8) {
        return reinterpret_cast<typename L::Float>(_mm512_maskz_cvtpd_ps(0xFF, reinterpret_cast<__m512d>(value)));
    } else {
        return __builtin_convertvector(value, typename L::Float);
    }
}

// a > b ? a : b in each lane, and a < b ? a : b: the processor's maximum and
// minimum are defined as exactly these selections, the second operand taken
// whenever the comparison fails (NaN and equal zeros of either sign
// included), so each is one instruction instead of a comparison and a blend.
// (The zero-masked form, every lane enabled, as for the conversions.)
template <typename L>
typename L::Real IfGreater(typename L::Real a, typename L::Real b) {
    if constexpr (L::kWidth == 1) {
        return a > b ? a : b;
    } else if constexpr (L::kWidth == 2) {
        return reinterpret_cast<typename L::Real>(
            _mm_max_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
    } else if constexpr (L::kWidth == 4) {
        return reinterpret_cast<typename L::Real>(
            _mm256_max_pd(reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b)));
    } else {
        return reinterpret_cast<typename L::Real>(
            _mm512_maskz_max_pd(0xFF, reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b)));
    }
}

template <typename L>
typename L::Real IfLess(typename L::Real a, typename L::Real b) {
    if constexpr (L::kWidth == 1) {
        return a < b ? a : b;
    } else if constexpr (L::kWidth == 2) {
        return reinterpret_cast<typename L::Real>(
            _mm_min_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
    } else if constexpr (L::kWidth == 4) {
        return reinterpret_cast<typename L::Real>(
            _mm256_min_pd(reinterpret_cast<__m256d>(a), reinterpret_cast<__m256d>(b)));
    } else {
        return reinterpret_cast<typename L::Real>(
            _mm512_maskz_min_pd(0xFF, reinterpret_cast<__m512d>(a), reinterpret_cast<__m512d>(b)));
    }
}

// Below low becomes low, above high becomes high, NaN stays NaN: what
// value > high ? high : (value < low ? low : value) gives when low <= high.
template <typename L>
typename L::Real Clamp(typename L::Real value, double low, double high) {
    return IfLess<L>(Splat<L>(high), IfGreater<L>(Splat<L>(low), value));
}

template <typename L>
typename L::Mask Not(typename L::Mask mask) {
    if constexpr (L::kWidth == 1) {
        return !mask;
    } else {
        return ~mask;
    }
}

// A mask of 64-bit lanes as a mask of 32-bit lanes, for selecting integers.
template <typename L>
typename L::Int32 ToInt32Mask(typename L::Mask mask) {
    if constexpr (L::kWidth == 1) {
        return mask ? -1 : 0;
    } else {
        return __builtin_convertvector(mask, typename L::Int32);
    }
}

// One bit per lane, lane 0 lowest.
template <typename L>
unsigned MaskBits(typename L::Mask mask) {
    if constexpr (L::kWidth == 1) {
        return mask ? 1u : 0u;
    } else if constexpr (L::kWidth == 2) {
        return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(mask)));
    } else if constexpr (L::kWidth == 4) {
        return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
    } else {
        return _mm512_movepi64_mask(reinterpret_cast<__m512i>(mask));
    }
}

template <typename L>
bool AnyLane(typename L::Mask mask) {
    return MaskBits<L>(mask) != 0;
}

// Whether any of sixteen 32-bit words is not 0.
template <typename L>
bool AnyWord(const Uint32Lanes16& words) {
    if constexpr (L::kWidth == 8) {
        return _mm512_test_epi32_mask(reinterpret_cast<__m512i>(words), reinterpret_cast<__m512i>(words)) != 0;
    } else {
        // Folded in halves; GCC keeps the halves in registers.
        const Uint32Lanes8 eight = __builtin_shufflevector(words, words, 0, 1, 2, 3, 4, 5, 6, 7) |
                                   __builtin_shufflevector(words, words, 8, 9, 10, 11, 12, 13, 14, 15);
        const Uint32Lanes4 four = __builtin_shufflevector(eight, eight, 0, 1, 2, 3) |
                                  __builtin_shufflevector(eight, eight, 4, 5, 6, 7);
        std::uint64_t halves[2];
        std::memcpy(halves, &four, sizeof halves);
        return (halves[0] | halves[1]) != 0;
    }
}

// Whether any 32-bit lane is not 0.
template <typename L>
bool AnyInt32Lane(typename L::Int32 lanes) {
    if constexpr (L::kWidth == 1) {
        return lanes != 0;
    } else if constexpr (L::kWidth == 2) {
        return (lanes[0] | lanes[1]) != 0;
    } else if constexpr (L::kWidth == 4) {
        return _mm_movemask_ps(reinterpret_cast<__m128>(lanes != 0)) != 0;
    } else {
        return _mm256_movemask_ps(reinterpret_cast<__m256>(lanes != 0)) != 0;
    }
}

template <typename L>
bool AllLanes(typename L::Mask mask) {
    return MaskBits<L>(mask) == (1u << L::kWidth) - 1;
}

// In each lane, the 32-bit word `byte_offset` bytes after `base`, at any
// alignment.
template <typename L>
typename L::Int32 GatherWords(const void* base, typename L::Int32 byte_offset) {
    if constexpr (L::kWidth == 2) {
        std::int32_t words[2];
        for (int i = 0; i < 2; ++i) std::memcpy(&words[i], static_cast<const char*>(base) + byte_offset[i], 4);
        return typename L::Int32{words[0], words[1]};
    } else if constexpr (L::kWidth == 4) {
        // The masked forms, every lane enabled: they start from a defined register.
        const __m128i all = _mm_set1_epi32(-1);
        return reinterpret_cast<typename L::Int32>(_mm_mask_i32gather_epi32(
            _mm_setzero_si128(), static_cast<const int*>(base), reinterpret_cast<__m128i>(byte_offset), all, 1));
    } else {
        const __m256i all = _mm256_set1_epi32(-1);
        return reinterpret_cast<typename L::Int32>(_mm256_mask_i32gather_epi32(
            _mm256_setzero_si256(), static_cast<const int*>(base), reinterpret_cast<__m256i>(byte_offset), all, 1));
    }
}

// table[index] in each lane.
template <typename L>
typename L::Real Gather(const double* table, typename L::Int32 index) {
    if constexpr (L::kWidth == 2) {
        return typename L::Real{table[index[0]], table[index[1]]};
    } else if constexpr (L::kWidth == 4) {
        const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
        return reinterpret_cast<typename L::Real>(
            _mm256_mask_i32gather_pd(_mm256_setzero_pd(), table, reinterpret_cast<__m128i>(index), all, 8));
    } else {
        return reinterpret_cast<typename L::Real>(
            _mm512_mask_i32gather_pd(_mm512_setzero_pd(), 0xFF, reinterpret_cast<__m256i>(index), table, 8));
    }
}
