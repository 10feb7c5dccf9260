// A host may call with subnormals flushed to zero and floating-point
// exceptions unmasked. A render call must still give the same bits as in the
// standard mode, trap on none of the NaN, infinite and subnormal pixels a
// frame may hold, call the host's abort in the host's own mode, and leave the
// host's mode as it found it.
#include <cstring>
#include <limits>
#include <vector>

#include <xmmintrin.h>

#include <gtest/gtest.h>

#include "pixel/floating_point_mode.h"
#include "pixel/pixel_traits.h"
#include "tests/support/real_effects.h"
#include "tests/support/test_image.h"

namespace {

// Flush to zero and denormals are zero on; invalid, divide-by-zero and
// overflow unmasked.
constexpr unsigned kHostileMode = (StandardFloatingPointMode::kControlWord & ~(0x0080u | 0x0200u | 0x0400u)) |
                                  0x8000u | 0x0040u;

// The exception flags, which record rather than control.
constexpr unsigned kFlags = 0x3F;

// Pixels that take every path: usable, transparent, above full scale, and in
// float NaN, infinities and subnormals.
template <typename Pixel>
Pixel Awkward(A_long x, A_long y) {
    const Pixel pattern = PatternPixel<Pixel>(x, y);
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float subnormal = std::numeric_limits<float>::denorm_min() * 9;
        switch ((x + 3 * y) % 7) {
            case 0: return {nan, 0.5f, 0.5f, 0.5f};
            case 1: return {1.0f, inf, 0.2f, 0.3f};
            case 2: return {subnormal, subnormal, 0.0f, subnormal};
            case 3: return {0.75f, subnormal, 0.5f, -inf};
            case 4: return {2.0f, 3.0f, subnormal, 0.1f};
            default: return pattern;
        }
    } else {
        Pixel pixel = pattern;
        if ((x + y) % 5 == 0) pixel.alpha = 0;
        if ((x + y) % 5 == 1) pixel.alpha = static_cast<decltype(pixel.alpha)>(PixelTraits<Pixel>::kFullScale / 3);
        return pixel;
    }
}

// The host's abort callback, noting the mode it is called in.
class ModeSeenByAbort {
public:
    PF_InData InData() {
        PF_InData in_data{};
        in_data.inter.abort = &ModeSeenByAbort::Abort;
        in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
        in_data.output_origin_x = 2;
        in_data.output_origin_y = -1;
        return in_data;
    }
    int calls() const { return calls_; }
    // Control bits only: the flags a render raises may show.
    bool EveryCallSaw(unsigned mode) const { return calls_ > 0 && calls_in_other_modes_ == 0 && first_ == mode; }

private:
    static PF_Err Abort(PF_ProgPtr effect_ref) {
        ModeSeenByAbort& probe = *reinterpret_cast<ModeSeenByAbort*>(effect_ref);
        const unsigned mode = _mm_getcsr() & ~kFlags;
        if (probe.calls_++ == 0) probe.first_ = mode;
        probe.calls_in_other_modes_ += mode != probe.first_;
        return PF_Err_NONE;
    }

    int calls_ = 0;
    int calls_in_other_modes_ = 0;
    unsigned first_ = 0;
};

template <typename Pixel>
std::vector<Pixel> Render(DepthRenderFn render, const TestImage<Pixel>& source, const TestImage<Pixel>& reference,
                          unsigned mode, unsigned& mode_after) {
    TestImage<Pixel> output(23, 19);
    ModeSeenByAbort probe;
    const PF_InData in_data = probe.InData();
    _mm_setcsr(mode);
    const PF_Err err = render(&in_data, source.world(), reference.world(), output.world(), 0.7);
    mode_after = _mm_getcsr();
    _mm_setcsr(StandardFloatingPointMode::kControlWord);
    EXPECT_EQ(err, PF_Err_NONE);
    // Every pass and the pixel loop polled, each time in the host's mode.
    EXPECT_GE(probe.calls(), 3);
    EXPECT_TRUE(probe.EveryCallSaw(mode)) << std::hex << "the host's mode 0x" << mode;
    return output.storage();
}

template <typename Pixel>
class FloatingPointMode : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
TYPED_TEST_SUITE(FloatingPointMode, PixelRecords);

TYPED_TEST(FloatingPointMode, TheHostsModeChangesNoBitReachesItsCallbacksAndIsGivenBack) {
    using Pixel = TypeParam;
    TestImage<Pixel> source(21, 18);
    source.Fill(Awkward<Pixel>);
    TestImage<Pixel> reference(17, 20);
    reference.Fill([](A_long x, A_long y) { return Awkward<Pixel>(y, x + 1); });
    for (const EffectDescriptor* effect : {&kToneMatchEffect, &kBalanceMatchEffect}) {
        SCOPED_TRACE(effect->display_name);
        const DepthRenderFn render = RoutineFor<Pixel>(*effect);
        unsigned standard_after = 0, hostile_after = 0;
        const std::vector<Pixel> standard =
            Render(render, source, reference, StandardFloatingPointMode::kControlWord, standard_after);
        const std::vector<Pixel> hostile = Render(render, source, reference, kHostileMode, hostile_after);
        EXPECT_TRUE(SameBits(hostile, standard));
        // The flags a render raises are its own; the host's control bits come back.
        EXPECT_EQ(hostile_after & ~kFlags, kHostileMode);
        EXPECT_EQ(standard_after & ~kFlags, StandardFloatingPointMode::kControlWord);
    }
}

}  // namespace
