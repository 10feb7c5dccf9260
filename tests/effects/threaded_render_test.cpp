// Frames of both effects at all three depths rendered through smart render
// on many threads at once: every output must be bit for bit the frame
// rendered alone. Each thread has its own host, records and outputs; the
// threads share the source and reference pixels, read only, as a host's
// threads share a layer. Under ThreadSanitizer this also shows that no
// render call writes anything another one reads.
#include <algorithm>
#include <cstddef>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/command_dispatch.h"
#include "tests/support/real_effects.h"
#include "tests/support/stand_in_host.h"
#include "tests/support/test_image.h"

namespace {

struct Frame {
    const EffectDescriptor* effect;
    A_short bitdepth;
    std::size_t bytes_per_pixel;
    const PF_EffectWorld* source;  // shared pixels
    const PF_EffectWorld* reference;
    A_long amount;
    A_long origin_x, origin_y;
    A_long output_width, output_height;
};

// Everything but the pixels is the calling thread's own.
std::vector<unsigned char> RenderThroughShell(const Frame& frame) {
    StandInHost host;
    PF_EffectWorld source = *frame.source;
    PF_EffectWorld reference = *frame.reference;
    const A_long rowbytes = static_cast<A_long>(frame.output_width * frame.bytes_per_pixel);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(rowbytes) * frame.output_height, 0xA5);
    PF_EffectWorld output = ImageRecord(pixels.data(), rowbytes, frame.output_width, frame.output_height);
    host.source_pixels = &source;
    host.reference_pixels = &reference;
    host.output_pixels = &output;
    host.smart_render_input.bitdepth = frame.bitdepth;
    host.amount_checkout = frame.amount;
    host.in_data.output_origin_x = frame.origin_x;
    host.in_data.output_origin_y = frame.origin_y;
    if (DispatchCommand(*frame.effect, PF_Cmd_SMART_RENDER, &host.in_data, &host.out_data, host.params, nullptr,
                        &host.smart_render_extra) != PF_Err_NONE) {
        pixels.clear();
    }
    return pixels;
}

// A source and a reference of one depth, and the frames rendered from them.
template <typename Pixel>
struct DepthImages {
    DepthImages() {
        source.Fill(PatternPixel<Pixel>);
        reference.Fill([](A_long x, A_long y) { return PatternPixel<Pixel>(2 * y + 5, 3 * x + 1); });
    }

    void AddFrames(std::vector<Frame>& frames) const {
        for (const EffectDescriptor* effect : {&kToneMatchEffect, &kBalanceMatchEffect}) {
            frames.push_back({effect, kBitDepth<Pixel>, sizeof(Pixel), source.world(), reference.world(), 100, 0, 0,
                              80, 64});
            frames.push_back({effect, kBitDepth<Pixel>, sizeof(Pixel), source.world(), reference.world(), 37, -5, 7,
                              72, 70});
        }
    }

    TestImage<Pixel> source{80, 64};
    TestImage<Pixel> reference{60, 50, RowOrder::BottomUp};
};

TEST(ThreadedRender, ConcurrentFramesMatchTheFramesRenderedAlone) {
    const DepthImages<PF_Pixel8> images8;
    const DepthImages<PF_Pixel16> images16;
    const DepthImages<PF_PixelFloat> images_float;
    std::vector<Frame> frames;
    images8.AddFrames(frames);
    images16.AddFrames(frames);
    images_float.AddFrames(frames);

    std::vector<std::vector<unsigned char>> alone;
    for (const Frame& frame : frames) {
        alone.push_back(RenderThroughShell(frame));
        ASSERT_FALSE(alone.back().empty()) << "a frame failed to render";
    }

    const int thread_count = std::max(8, static_cast<int>(std::thread::hardware_concurrency()));
    constexpr int kRounds = 3;
    // Each thread writes only its own count; join publishes them.
    std::vector<int> mismatches(thread_count, 0);
    std::latch start(thread_count);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Every thread starts at another frame, so that different routines overlap.
            for (std::size_t n = 0; n < kRounds * frames.size(); ++n) {
                const std::size_t f = (t + n) % frames.size();
                if (RenderThroughShell(frames[f]) != alone[f]) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < thread_count; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
