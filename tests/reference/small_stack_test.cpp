// A render call keeps its whole working set on the stack: two tone
// histograms, and during a bin pass the bin locator. The host may render on
// threads whose stack is 512 KiB; every routine must fit, with room to spare.
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "balance/balance_render.h"
#include "shell/effect_descriptor.h"
#include "tests/support/abort_probe.h"
#include "tests/support/test_image.h"
#include "tone/tone_render.h"

namespace {

constexpr std::size_t kHostStack = 512 * 1024;
// What a render may use of it; the rest is the host's.
constexpr std::size_t kRenderStackBudget = 256 * 1024;

struct RenderCall {
    DepthRenderFn render;
    const PF_EffectWorld* source;
    const PF_EffectWorld* reference;
    PF_EffectWorld* output;
    PF_Err result;
};

void* RunRender(void* argument) {
    RenderCall& call = *static_cast<RenderCall*>(argument);
    AbortProbe probe;
    const PF_InData in_data = probe.InData();
    call.result = call.render(&in_data, call.source, call.reference, call.output, 1.0);
    return nullptr;
}

// Runs the call on a new thread with a stack of `bytes`, from `stack` if given.
void RunOnThread(RenderCall& call, std::size_t bytes, void* stack) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    if (stack != nullptr) {
        ASSERT_EQ(pthread_attr_setstack(&attributes, stack, bytes), 0);
    } else {
        ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    }
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &RunRender, &call), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

template <typename Pixel>
void ExpectFitsInTheHostsStack(const char* routine, DepthRenderFn render) {
    SCOPED_TRACE(routine);
    TestImage<Pixel> source(300, 70), reference(200, 40), output(300, 70);
    source.Fill(PatternPixel<Pixel>);
    reference.Fill([](A_long x, A_long y) { return PatternPixel<Pixel>(y, x); });
    RenderCall call{render, source.world(), reference.world(), output.world(), -1};
    RunOnThread(call, kHostStack, nullptr);
    EXPECT_EQ(call.result, PF_Err_NONE);

#ifndef _WIN32
    // Natively the stack can be painted beforehand, so the depth the call
    // reached shows where the paint is gone.
    std::vector<std::uint8_t> stack(kHostStack, 0xA5);
    RunOnThread(call, stack.size(), stack.data());
    std::size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == 0xA5) ++untouched;
    const std::size_t used = stack.size() - untouched;
    ::testing::Test::RecordProperty(routine, static_cast<int>(used));
    EXPECT_LT(used, kRenderStackBudget);
#endif
}

TEST(SmallStack, EveryRoutineRendersOnAThreadWithA512KiBStack) {
    ExpectFitsInTheHostsStack<PF_Pixel8>("RenderToneMatch8", &RenderToneMatch8);
    ExpectFitsInTheHostsStack<PF_Pixel16>("RenderToneMatch16", &RenderToneMatch16);
    ExpectFitsInTheHostsStack<PF_PixelFloat>("RenderToneMatchFloat", &RenderToneMatchFloat);
    ExpectFitsInTheHostsStack<PF_Pixel8>("RenderBalanceMatch8", &RenderBalanceMatch8);
    ExpectFitsInTheHostsStack<PF_Pixel16>("RenderBalanceMatch16", &RenderBalanceMatch16);
    ExpectFitsInTheHostsStack<PF_PixelFloat>("RenderBalanceMatchFloat", &RenderBalanceMatchFloat);
}

}  // namespace
