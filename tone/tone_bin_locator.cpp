#include "tone/tone_bin_locator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "tone/reproducible_asinh.h"

// Why the thresholds give the formula's bin for every double luma.
//
// With w = fl(max - min), the bin of a luma Y is the chain of steps
//   L = ReproducibleAsinh(Y),  d = fl(L - min),  p = fl(d / w),
//   s = fl(p * 2047),  c = s clamped to 0..2047,  k = c truncated.
// Take a ranged histogram: max > min and w finite, so min and max are finite
// and w > 0. Every step is non-decreasing in its input:
//   - ReproducibleAsinh is non-decreasing over every double (argued in
//     reproducible_asinh.cpp);
//   - IEEE 754 rounds -, / and * correctly, and rounding to nearest is
//     non-decreasing; so subtracting a constant, dividing by a positive one
//     and multiplying by a positive one are non-decreasing maps of doubles;
//   - clamping and truncating are non-decreasing.
// No step makes a NaN: L is +-infinity only for Y = +-infinity, and then d,
// p and s are the same infinity, clamped to 0 or 2047. Nor does the sign of
// a zero matter: L = -0 and L = +0 give the same d, or both a zero that is
// clamped to 0. So k, as a function of the doubles in their order (-infinity
// first, -0 just below +0, +infinity last), is non-decreasing.
//
// Hence, for j in 1..2047, the lumas whose bin is at least j are all the
// doubles from some least one T_j upwards (there is one: k(+infinity) is
// 2047), and the bin of Y is the number of thresholds T_j at or below Y. The
// comparison `T_j <= Y` of IEEE 754 agrees with the order of the doubles
// except for T_j = +0 against Y = -0, and T_j is never +0: -0 has the same
// bin and lies below it.
//
// T_j is found by galloping from a guess and then bisecting, over the doubles
// in their order (their bit patterns mapped to integers in the same order),
// with the bin formula itself as the test. The guess, sinh of the asinh luma
// where the bin steps, only saves steps: the search finds the least double
// that passes whatever it starts from, so the guess's own rounding, which
// differs between builds, changes nothing.
//
// The cells divide lumas with the same kind of chain, (Y - origin) * scale
// clamped and truncated, with scale >= 0; it is non-decreasing too. So a
// threshold in a cell before Y's lies below Y, one in a cell after it lies
// above Y, and only the thresholds of Y's own cell need comparing.
//
// A range that is not ranged in this sense puts every luma into bin 0: when
// max > min fails (a flat image, no range, a NaN), by the rules; and when w
// is infinite, because d / w is then +-0 for a finite d and NaN otherwise,
// and the clamp takes both to 0.

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTopBinIndex = 2047.0;

// The doubles in their order as unsigned integers: -infinity to +infinity,
// -0 just below +0, with every difference representable. NaN has no place
// in it and never comes here.
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

std::uint64_t OrderedKey(double x) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    return (bits & kSignBit) ? ~bits : bits | kSignBit;
}

double FromOrderedKey(std::uint64_t key) {
    return std::bit_cast<double>((key & kSignBit) ? key & ~kSignBit : ~key);
}

// The least double in their order for which `passes` holds. `passes` must be
// false up to some double and true from it on, and true for +infinity.
template <typename Test>
double LeastDoubleThatPasses(Test passes, double guess) {
    const std::uint64_t lowest = OrderedKey(-kInfinity);
    const std::uint64_t highest = OrderedKey(kInfinity);
    constexpr std::uint64_t kLongestStep = std::uint64_t{1} << 62;
    // Every key at or below `fails` fails, every key at or above `passing` passes.
    std::uint64_t fails, passing;
    std::uint64_t step = 1;
    const std::uint64_t start = OrderedKey(guess);
    if (passes(guess)) {
        passing = start;
        for (;;) {
            if (passing - lowest < step) {
                fails = lowest - 1;  // below -infinity: nothing to test
                break;
            }
            const std::uint64_t probe = passing - step;
            if (!passes(FromOrderedKey(probe))) {
                fails = probe;
                break;
            }
            passing = probe;
            step = std::min(2 * step, kLongestStep);
        }
    } else {
        fails = start;
        for (;;) {
            const std::uint64_t probe = highest - fails <= step ? highest : fails + step;
            if (passes(FromOrderedKey(probe))) {
                passing = probe;
                break;
            }
            fails = probe;
            step = std::min(2 * step, kLongestStep);
        }
    }
    while (passing - fails > 1) {
        const std::uint64_t middle = fails + (passing - fails) / 2;
        if (passes(FromOrderedKey(middle))) {
            passing = middle;
        } else {
            fails = middle;
        }
    }
    return FromOrderedKey(passing);
}

// Near where bin j starts: the guess is clamped to the finite doubles, as
// sinh overflows for asinh lumas beyond asinh(DBL_MAX).
double GuessThreshold(std::size_t j, double min_asinh_luma, double width) {
    const double guess = std::sinh(min_asinh_luma + width * (static_cast<double>(j) / kTopBinIndex));
    constexpr double kLargest = std::numeric_limits<double>::max();
    if (!(guess < kLargest)) return kLargest;
    if (!(guess > -kLargest)) return -kLargest;
    return guess;
}

}  // namespace

std::size_t ToneBinOfAsinhLuma(double asinh_luma, double min_asinh_luma, double max_asinh_luma) {
    double position = 0.0;
    // A flat image, or no range recorded: everything goes to bin 0.
    if (max_asinh_luma > min_asinh_luma) {
        position = (asinh_luma - min_asinh_luma) / (max_asinh_luma - min_asinh_luma);
    }
    // Lumas outside a range recorded from another image land in the end bins.
    const double scaled = position * kTopBinIndex;
    const double clamped = scaled > kTopBinIndex ? kTopBinIndex : (scaled > 0.0 ? scaled : 0.0);
    return static_cast<std::size_t>(clamped);
}

std::size_t ToneBinOfLuma(double luma, double min_asinh_luma, double max_asinh_luma) {
    if (!(max_asinh_luma > min_asinh_luma)) return 0;  // asinh is not evaluated
    return ToneBinOfAsinhLuma(ReproducibleAsinh(luma), min_asinh_luma, max_asinh_luma);
}

void BuildToneBinLocator(double min_asinh_luma, double max_asinh_luma, ToneBinLocator& locator) {
    const double width = max_asinh_luma - min_asinh_luma;
    const bool ranged = max_asinh_luma > min_asinh_luma && std::isfinite(width);
    const double no_luma_passes = std::numeric_limits<double>::quiet_NaN();
    locator.threshold[0] = -kInfinity;  // never read: bin 0 needs no threshold
    locator.threshold[kToneBinCount] = no_luma_passes;
    for (std::size_t j = 1; j < kToneBinCount; ++j) {
        if (!ranged) {
            locator.threshold[j] = no_luma_passes;
            continue;
        }
        const auto reaches_bin_j = [&](double luma) {
            return ToneBinOfLuma(luma, min_asinh_luma, max_asinh_luma) >= j;
        };
        locator.threshold[j] = LeastDoubleThatPasses(reaches_bin_j, GuessThreshold(j, min_asinh_luma, width));
    }

    // Cells over the thresholds' span; a zero scale makes one cell of all.
    const double first = locator.threshold[1];
    const double last = locator.threshold[kToneBinCount - 1];
    double scale = 0.0;
    if (ranged && std::isfinite(first) && std::isfinite(last) && last > first) {
        scale = kToneLocatorCells / (last - first);
        if (!std::isfinite(scale)) scale = 0.0;
    }
    locator.cell_scale = scale;
    locator.cell_origin = scale > 0.0 ? first : 0.0;

    std::size_t j = 1;
    for (int cell = 0; cell <= kToneLocatorCells; ++cell) {
        while (ranged && j < kToneBinCount && ToneLocatorCell(locator, locator.threshold[j]) < cell) ++j;
        locator.thresholds_before_cell[cell] = static_cast<std::uint16_t>(j - 1);
    }
}
