/*
 * Checks that IfGreater, IfLess and Clamp select, bit for bit, what plain comparisons select. Both
 * a two-lane and a one-lane width are tested, over values that include NaN, both infinities and
 * both zeros. Each two-lane call holds (a, b) in one lane and (b, a) in the other, so both
 * argument orders are checked in a single call.
 */
#include "pixel/lanes.h"

#include <limits>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/test_image.h"

namespace {

// The baseline width and one lane; the wider widths use the same
// instructions on wider registers, checked by the fast-path corpus.
struct Lanes : LaneTypes<2> {};
struct OneLane : LaneTypes<1> {};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NaN and signed zero are where selection depends on argument order. GreaterSelection(NaN, 1.0)
// gives 1.0 but GreaterSelection(1.0, NaN) gives NaN. Likewise GreaterSelection(-0.0, 0.0) gives
// 0.0, the second argument, because neither zero is greater.
constexpr double kValues[] = {kNaN, -kInf, -1.5, -0.0, 0.0, 0.25, 0.5, 1.0, 2.0, kInf};

// The selections the kernels replaced, written out as comparisons.
double GreaterSelection(double a, double b) { return a > b ? a : b; }
double LessSelection(double a, double b) { return a < b ? a : b; }
double ClampSelection(double value, double low, double high) {
    return value > high ? high : (value < low ? low : value);
}

TEST(Lanes, MaximumMinimumAndClampSelectAsTheComparisonsDo) {
    for (double a : kValues) {
        for (double b : kValues) {
            SCOPED_TRACE(::testing::Message() << a << ", " << b);
            const Lanes::Real greater = IfGreater<Lanes>(Lanes::Real{a, b}, Lanes::Real{b, a});
            const Lanes::Real less = IfLess<Lanes>(Lanes::Real{a, b}, Lanes::Real{b, a});
            // SameBits rather than == so that NaN equals NaN and -0.0 differs from 0.0.
            EXPECT_TRUE(SameBits(greater[0], GreaterSelection(a, b)) && SameBits(greater[1], GreaterSelection(b, a)));
            EXPECT_TRUE(SameBits(less[0], LessSelection(a, b)) && SameBits(less[1], LessSelection(b, a)));
            EXPECT_TRUE(SameBits(IfGreater<OneLane>(a, b), GreaterSelection(a, b)));
            EXPECT_TRUE(SameBits(IfLess<OneLane>(a, b), LessSelection(a, b)));
        }
        // The ranges include equal bounds, and bounds that are zeros of opposite sign.
        for (const auto& [low, high] :
             {std::pair{0.0, 1.0}, std::pair{-0.0, 0.0}, std::pair{0.5, 2.0}, std::pair{1.0, 1.0}}) {
            const Lanes::Real clamped = Clamp<Lanes>(Splat<Lanes>(a), low, high);
            EXPECT_TRUE(SameBits(clamped[0], ClampSelection(a, low, high))) << a << " in " << low << ".." << high;
            EXPECT_TRUE(SameBits(Clamp<OneLane>(a, low, high), ClampSelection(a, low, high)));
        }
    }
}

}  // namespace
