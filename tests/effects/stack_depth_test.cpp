// How much stack a render call really uses: each routine renders a frame
// whose transfer is active (every pass and the colour mapping run) on a
// thread whose stack we allocated and painted; the lowest byte that no
// longer holds the paint is the deepest the thread reached. An empty
// thread's depth is taken off. tests/stack_usage.py gives the static bound
// for both builds; this is the native build's measured figure.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "tests/support/real_effects.h"
#include "tests/support/test_image.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr std::size_t kKiB = 1024;
// Tone matching keeps two 2,048-bin histograms (192 KiB) in its frame, and a
// bin pass adds its bin locator (33 KiB); the same budgets as
// tests/stack_usage.py.
constexpr std::size_t kToneBudget = 240 * kKiB;
constexpr std::size_t kBalanceBudget = 8 * kKiB;

#if defined(__linux__)
template <typename Work>
std::size_t StackDepth(Work& work) {
    constexpr std::size_t kStackBytes = std::size_t{1} << 20;
    constexpr unsigned char kPaint = 0x5A;
    unsigned char* const stack = static_cast<unsigned char*>(std::aligned_alloc(4096, kStackBytes));
    std::memset(stack, kPaint, kStackBytes);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, kStackBytes);
    pthread_t thread;
    const auto run = [](void* w) -> void* {
        (*static_cast<Work*>(w))();
        return nullptr;
    };
    EXPECT_EQ(pthread_create(&thread, &attr, +run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    std::size_t untouched = 0;  // the stack grows down from the end
    while (untouched < kStackBytes && stack[untouched] == kPaint) ++untouched;
    std::free(stack);
    return kStackBytes - untouched;
}

PF_Err NeverAbort(PF_ProgPtr) { return PF_Err_NONE; }
#endif

template <typename Pixel>
void ExpectStackWithin(const EffectDescriptor& effect, const char* routine, std::size_t budget) {
#if defined(__linux__)
    TestImage<Pixel> source(16, 40);
    source.Fill(PatternPixel<Pixel>);
    TestImage<Pixel> reference(12, 35);
    reference.Fill([](A_long x, A_long y) { return PatternPixel<Pixel>(2 * y + 5, 3 * x + 1); });
    TestImage<Pixel> output(16, 40);
    PF_InData in_data{};
    in_data.inter.abort = NeverAbort;
    PF_Err result = -1;
    auto render = [&] {
        result = RoutineFor<Pixel>(effect)(&in_data, source.world(), reference.world(), output.world(), 0.8);
    };
    auto nothing = [] {};
    const std::size_t depth = StackDepth(render) - StackDepth(nothing);
    EXPECT_EQ(result, PF_Err_NONE);
    EXPECT_FALSE(SameBits(output.storage(), source.storage())) << routine << ": the transfer was not active";
    EXPECT_LE(depth, budget) << routine;
    std::printf("%s: %zu bytes of stack\n", routine, depth);
#else
    (void)effect, (void)routine, (void)budget;
#endif
}

TEST(StackDepth, EveryRoutineStaysWithinItsBudget) {
#if !defined(__linux__)
    GTEST_SKIP() << "measured on the native build";
#endif
    if (kSanitized) GTEST_SKIP() << "the sanitizers grow every frame";
    ExpectStackWithin<PF_Pixel8>(kToneMatchEffect, "RenderToneMatch8", kToneBudget);
    ExpectStackWithin<PF_Pixel16>(kToneMatchEffect, "RenderToneMatch16", kToneBudget);
    ExpectStackWithin<PF_PixelFloat>(kToneMatchEffect, "RenderToneMatchFloat", kToneBudget);
    ExpectStackWithin<PF_Pixel8>(kBalanceMatchEffect, "RenderBalanceMatch8", kBalanceBudget);
    ExpectStackWithin<PF_Pixel16>(kBalanceMatchEffect, "RenderBalanceMatch16", kBalanceBudget);
    ExpectStackWithin<PF_PixelFloat>(kBalanceMatchEffect, "RenderBalanceMatchFloat", kBalanceBudget);
}

}  // namespace
