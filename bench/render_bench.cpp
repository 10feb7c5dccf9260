// Times the six render routines on footage-like frame pairs, next to the
// floors they are compared with, and prints a summary of medians and ratios
// measured in the same run. Run by scripts/bench.sh.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "balance/balance_render.h"
#include "balance/channel_stats.h"
#include "bench/bench_frames.h"
#include "bench/bench_summary.h"
#include "host/host_api.h"
#include "pixel/host_abort.h"
#include "pixel/instruction_set.h"
#include "shell/effect_descriptor.h"
#include "tests/reference/plain_pixel.h"
#include "tests/reference/reference_tone.h"
#include "tone/tone_histogram.h"
#include "tone/tone_matching.h"
#include "tone/tone_render.h"

namespace {

// Frame dimensions in pixels, used both to build frames and to label benchmarks.
struct FrameSize {
    A_long width;
    A_long height;
};
// Thumbnails and proxies at the small end, footage at the large one.
constexpr FrameSize kSizes[] = {{64, 64}, {256, 256}, {1920, 1080}, {3840, 2160}};
// The plain per-pixel reading is timed only where it takes milliseconds.
constexpr A_long kLargestPlainSize = 256;
// Size at which tone matching is timed pass by pass, each pass set against the whole render at
// this size.
constexpr FrameSize kSplitSize = {3840, 2160};
// Size at which whole renders run on several threads at once, each thread on its own frame pair.
constexpr FrameSize kThreadedSize = {3840, 2160};
// Thread counts registered for each routine in the parallel benchmarks.
constexpr int kThreadCounts[] = {1, 2, 4, 8};

// Serves as the abort callback of the input record; it reports no error on any call, so a timed
// render never stops early.
PF_Err NeverAbort(PF_ProgPtr) {
    return PF_Err_NONE;
}

// A zero-initialized input record with only the abort callback set; every other callback pointer
// and field stays zero or null.
PF_InData HostInput() {
    PF_InData in_data{};
    in_data.inter.abort = &NeverAbort;
    return in_data;
}

// Label used in benchmark names; {1920, 1080} gives "1920x1080".
std::string SizeName(FrameSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The frames of one depth, made on first use. Frames of the depth benchmarked
// before are dropped, so that at most one depth's frames are held at a time.
template <typename Pixel>
class FrameStore {
public:
    // One store per pixel type, built on the first call; the function-local static is initialized
    // once even if several threads call at the same moment.
    static FrameStore& Instance() {
        static FrameStore store;
        return store;
    }

    // Footage frame `seed` (odd seeds are cool sources, even ones warm references).
    const BenchFrame<Pixel>& Footage(FrameSize size, std::uint64_t seed) {
        return Get(size, seed, [&] {
            const FrameLook& look = seed % 2 == 1 ? kCoolSource : kWarmReference;
            return MakeFootageFrame<Pixel>(size.width, size.height, look, seed);
        });
    }

    const BenchFrame<Pixel>& Transparent(FrameSize size) {
        // Footage seeds used in this file start at 1, so seed 0 keeps the transparent frame's key
        // apart from every footage frame of the same size.
        return Get(size, 0, [&] { return MakeTransparentFrame<Pixel>(size.width, size.height); });
    }

    // Makes the footage frames of `threads` threads at once, in parallel.
    void Prepare(FrameSize size, int threads) {
        std::vector<std::thread> makers;
        // With threads = 4 this makes seeds 1 to 8, the pairs (1,2) to (7,8) that
        // RenderFramesInThreads gives threads 0 to 3; each maker copies size and t.
        for (int t = 0; t < 2 * threads; ++t) makers.emplace_back([=, this] { Footage(size, 1 + t); });
        for (std::thread& maker : makers) maker.join();
    }

    static void DropOtherDepths();

private:
    template <typename Make>
    const BenchFrame<Pixel>& Get(FrameSize size, std::uint64_t seed, Make&& make) {
        // Frames are keyed by width, height and seed, so each seed at each size is made at most
        // once while it is kept.
        const Key key{size.width, size.height, seed};
        {
            // Only the lookup holds the lock; the frame is made unlocked, so several threads can
            // build different frames in parallel.
            std::lock_guard<std::mutex> lock(mutex_);
            auto found = frames_.find(key);
            if (found != frames_.end()) return *found->second;
        }
        auto frame = std::make_unique<BenchFrame<Pixel>>(make());
        std::lock_guard<std::mutex> lock(mutex_);
        // If another thread stored the same key meanwhile, emplace keeps that frame and this one
        // is destroyed on return, so every caller gets the one stored frame. Map nodes never move,
        // so returned references stay valid until Clear.
        auto [position, inserted] = frames_.emplace(key, std::move(frame));
        return *position->second;
    }

    using Key = std::tuple<A_long, A_long, std::uint64_t>;
    // Guards only the map; callers read the returned frames without the lock.
    std::mutex mutex_;
    std::map<Key, std::unique_ptr<BenchFrame<Pixel>>> frames_;

    // Friendship lets each depth's DropOtherDepths reach the private Clear of the other two
    // stores.
    template <typename>
    friend class FrameStore;
    // Destroys this depth's frames; any reference handed out earlier dangles afterwards.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.clear();
    }
};

template <typename Pixel>
void FrameStore<Pixel>::DropOtherDepths() {
    // The is_same_v tests are constant, so for PF_Pixel8 only the 16-bit and float stores are
    // cleared, and likewise for the other two depths.
    if (!std::is_same_v<Pixel, PF_Pixel8>) FrameStore<PF_Pixel8>::Instance().Clear();
    if (!std::is_same_v<Pixel, PF_Pixel16>) FrameStore<PF_Pixel16>::Instance().Clear();
    if (!std::is_same_v<Pixel, PF_PixelFloat>) FrameStore<PF_PixelFloat>::Instance().Clear();
}

// Maps each pixel type to its label and to the tone, balance and plain tone routines timed at that
// depth; only these three types have a specialization.
template <typename Pixel>
struct Depth;
template <>
struct Depth<PF_Pixel8> {
    static constexpr const char* kName = "8";
    static constexpr DepthRenderFn kTone = &RenderToneMatch8;
    static constexpr DepthRenderFn kBalance = &RenderBalanceMatch8;
    static constexpr DepthRenderFn kPlainTone = &reference::RenderToneMatch<PF_Pixel8>;
};
template <>
struct Depth<PF_Pixel16> {
    static constexpr const char* kName = "16";
    static constexpr DepthRenderFn kTone = &RenderToneMatch16;
    static constexpr DepthRenderFn kBalance = &RenderBalanceMatch16;
    static constexpr DepthRenderFn kPlainTone = &reference::RenderToneMatch<PF_Pixel16>;
};
template <>
struct Depth<PF_PixelFloat> {
    static constexpr const char* kName = "Float";
    static constexpr DepthRenderFn kTone = &RenderToneMatchFloat;
    static constexpr DepthRenderFn kBalance = &RenderBalanceMatchFloat;
    static constexpr DepthRenderFn kPlainTone = &reference::RenderToneMatch<PF_PixelFloat>;
};

// The render paths timed: with a reference, with a null reference, at amount 0, and with source
// and reference both fully transparent.
enum class Case { Reference, NoReference, AmountZero, NoUsablePixels };

const char* CaseName(Case c) {
    switch (c) {
        case Case::Reference: return "reference";
        case Case::NoReference: return "no reference";
        case Case::AmountZero: return "amount 0";
        case Case::NoUsablePixels: return "no usable pixels";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

template <typename Pixel>
void RenderFrames(benchmark::State& state, DepthRenderFn render, FrameSize size, Case c) {
    FrameStore<Pixel>& store = FrameStore<Pixel>::Instance();
    const bool transparent = c == Case::NoUsablePixels;
    // Seed 1 is a cool source and seed 2 a warm reference, so every case but the transparent one
    // renders the same footage pair.
    const BenchFrame<Pixel>& source = transparent ? store.Transparent(size) : store.Footage(size, 1);
    const BenchFrame<Pixel>& reference = transparent ? store.Transparent(size) : store.Footage(size, 2);
    BenchFrame<Pixel> output(size.width, size.height);
    const PF_InData in_data = HostInput();
    const PF_EffectWorld* reference_world = c == Case::NoReference ? nullptr : reference.world();
    const double amount = c == Case::AmountZero ? 0.0 : 1.0;
    for (auto _ : state) {
        // Frames, output and input record are made before the loop, so only the render call is
        // timed.
        const PF_Err err = render(&in_data, source.world(), reference_world, output.world(), amount);
        if (err != PF_Err_NONE) state.SkipWithError("render failed");
        // DoNotOptimize and ClobberMemory keep the compiler from treating the output writes as
        // dead and dropping them.
        benchmark::DoNotOptimize(output.pixels());
        benchmark::ClobberMemory();
    }
    // Items are pixels, so items per second is source pixels rendered per second.
    state.SetItemsProcessed(state.iterations() * source.pixel_count());
}

// The memory floor: the frame copied row by row, as the render loop copies.
template <typename Pixel>
void CopyFrames(benchmark::State& state, FrameSize size) {
    const BenchFrame<Pixel>& source = FrameStore<Pixel>::Instance().Footage(size, 1);
    BenchFrame<Pixel> output(size.width, size.height);
    // The y * width offsets below treat the pixels as packed rows of width pixels each.
    const std::size_t row_bytes = static_cast<std::size_t>(size.width) * sizeof(Pixel);
    for (auto _ : state) {
        for (A_long y = 0; y < size.height; ++y) {
            std::memcpy(output.pixels() + static_cast<std::size_t>(y) * size.width,
                        source.pixels() + static_cast<std::size_t>(y) * size.width, row_bytes);
        }
        benchmark::DoNotOptimize(output.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * source.pixel_count());
}

// A usable pixel as the running update takes it.
struct WeightedColor {
    // The straight colour Unpremultiply produced from the stored pixel.
    StraightColor color;
    // The weight Unpremultiply reported for this pixel, used to scale its update.
    double weight;
};

template <typename Pixel>
std::vector<WeightedColor> UsableColors(const BenchFrame<Pixel>& frame) {
    std::vector<WeightedColor> colors;
    // Reserved for every pixel; pixels for which Unpremultiply returns false are left out, so the
    // vector may end up shorter.
    colors.reserve(static_cast<std::size_t>(frame.pixel_count()));
    for (std::int64_t i = 0; i < frame.pixel_count(); ++i) {
        WeightedColor usable;
        if (Unpremultiply(frame.pixels()[i], usable.color, usable.weight)) colors.push_back(usable);
    }
    return colors;
}

// The running update of one image's statistics, held in registers: the
// colour-balance rules' arithmetic and nothing else, written here so that the
// floor stays the same whatever the library does.
ChannelStats RunningUpdateChain(const std::vector<WeightedColor>& colors) {
    // Weighted running mean and sum of squared deviations per channel. One channel, values 0 then
    // 2, weights 1: after the first, total 1, mean 0, sum 0; after the second, total 2, delta 2,
    // mean 1, sum (2 - 1) * 2 = 2.
    double total = 0.0;
    double mean[3] = {0.0, 0.0, 0.0};
    double sq_dev[3] = {0.0, 0.0, 0.0};
    for (const WeightedColor& usable : colors) {
        const double new_total = total + usable.weight;
        const double values[3] = {usable.color.red, usable.color.green, usable.color.blue};
        for (int c = 0; c < 3; ++c) {
            const double delta = (values[c] - mean[c]) * usable.weight;
            const double new_mean = mean[c] + delta / new_total;
            // Uses the mean before and after this pixel, so no separate pass over the colours is
            // needed.
            sq_dev[c] = sq_dev[c] + (values[c] - new_mean) * delta;
            mean[c] = new_mean;
        }
        total = new_total;
    }
    // Returns total, then the three means, then the three sums; an empty list gives all zeros.
    return {total, {mean[0], mean[1], mean[2]}, {sq_dev[0], sq_dev[1], sq_dev[2]}};
}

// The colour-balance floor: the running update alone over every usable pixel
// of the source and of the reference, their straight colours made beforehand.
// Each update waits for the one before it, so this bounds a gathering pass.
template <typename Pixel>
void RunningUpdateChains(benchmark::State& state, FrameSize size) {
    FrameStore<Pixel>& store = FrameStore<Pixel>::Instance();
    // Colours are unpremultiplied before the loop, so only the update chains are timed.
    const std::vector<WeightedColor> source = UsableColors(store.Footage(size, 1));
    const std::vector<WeightedColor> reference = UsableColors(store.Footage(size, 2));
    for (auto _ : state) {
        ChannelStats source_stats = RunningUpdateChain(source);
        ChannelStats reference_stats = RunningUpdateChain(reference);
        benchmark::DoNotOptimize(source_stats);
        benchmark::DoNotOptimize(reference_stats);
    }
    state.SetItemsProcessed(state.iterations() * size.width * size.height);
}

// Tone matching's time, pass by pass, on the source frame of a render with a
// reference: the range pass, the bin pass (building its bin locator
// included), and the pixel loop with the transfer the two frames give.
enum class TonePass { Range, Bins, PixelLoop };

const char* TonePassName(TonePass pass) {
    switch (pass) {
        case TonePass::Range: return "range pass";
        case TonePass::Bins: return "bin pass";
        case TonePass::PixelLoop: return "pixel loop";
    }
    return "";
}

template <typename Pixel>
void TonePassOfFrame(benchmark::State& state, FrameSize size, TonePass pass) {
    FrameStore<Pixel>& store = FrameStore<Pixel>::Instance();
    const BenchFrame<Pixel>& source = store.Footage(size, 1);
    const BenchFrame<Pixel>& reference = store.Footage(size, 2);
    const PF_InData in_data = HostInput();
    const HostAbort abort(in_data);
    // One kernel set, for the widest instruction set the machine supports, serves setup and every
    // timed pass.
    const ToneKernels<Pixel>& kernels = ToneMatching::kKernels.For<Pixel>(WidestSupportedInstructionSet());
    // Every pass after the first starts from what the passes before it left.
    auto measured = std::make_unique<ToneHistogram[]>(3);
    // Source statistics after both its range and bin passes.
    ToneHistogram& source_stats = measured[0];
    // Reference statistics from a full gather.
    ToneHistogram& reference_stats = measured[1];
    // Snapshot of the source statistics after the range pass only.
    ToneHistogram& ranged = measured[2];
    InitToneHistogram(source_stats);
    InitToneHistogram(reference_stats);
    GatherToneRange<Pixel>(abort, *source.world(), source_stats, kernels.range);
    // Taken before the bin pass, so each Bins iteration can restart from exactly the state the
    // range pass leaves.
    ranged = source_stats;
    GatherToneBins<Pixel>(abort, *source.world(), source_stats, kernels.bins);
    ToneMatching::Gather<Pixel>(abort, *reference.world(), reference_stats, kernels);
    ToneMap map;
    // Builds the source-to-reference transfer from the two gathered histograms; only the PixelLoop
    // case uses it.
    ToneMatching::BuildTransfer(source_stats, reference_stats, map);

    BenchFrame<Pixel> output(size.width, size.height);
    const auto histogram = std::make_unique<ToneHistogram>();
    for (auto _ : state) {
        PF_Err err = PF_Err_NONE;
        switch (pass) {
            case TonePass::Range:
                // Reset every iteration so each timed range pass starts from a fresh histogram,
                // not from the last iteration's result.
                InitToneHistogram(*histogram);
                err = GatherToneRange<Pixel>(abort, *source.world(), *histogram, kernels.range);
                break;
            case TonePass::Bins:
                *histogram = ranged;
                err = GatherToneBins<Pixel>(abort, *source.world(), *histogram, kernels.bins);
                break;
            case TonePass::PixelLoop:
                for (A_long y = 0; y < size.height; ++y) {
                    const std::size_t row = static_cast<std::size_t>(y) * size.width;
                    // Maps one row at amount 1.0 into the output, rows addressed as packed like in
                    // CopyFrames.
                    kernels.map(map, source.pixels() + row, output.pixels() + row, size.width, 1.0);
                }
                break;
        }
        // The PixelLoop case leaves err at none, so only the two gather passes can report a
        // failure.
        if (err != PF_Err_NONE) state.SkipWithError("pass failed");
        benchmark::DoNotOptimize(histogram.get());
        benchmark::DoNotOptimize(output.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * source.pixel_count());
}

// Each thread renders frames of its own, as the host's threaded rendering does.
template <typename Pixel>
void RenderFramesInThreads(benchmark::State& state, DepthRenderFn render, FrameSize size) {
    FrameStore<Pixel>& store = FrameStore<Pixel>::Instance();
    // Thread t takes seeds 1 + 2t and 2 + 2t, so no two threads share a frame pair; thread 2
    // renders seeds 5 and 6.
    const int t = state.thread_index();
    const BenchFrame<Pixel>& source = store.Footage(size, 1 + 2 * t);
    const BenchFrame<Pixel>& reference = store.Footage(size, 2 + 2 * t);
    BenchFrame<Pixel> output(size.width, size.height);
    const PF_InData in_data = HostInput();
    for (auto _ : state) {
        const PF_Err err = render(&in_data, source.world(), reference.world(), output.world(), 1.0);
        if (err != PF_Err_NONE) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(output.pixels());
        benchmark::ClobberMemory();
    }
    // Items are whole frames here, not pixels, so items per second reads as frames per second.
    state.SetItemsProcessed(state.iterations());
}

template <typename Pixel>
void RegisterDepth(BenchSummary& summary) {
    const std::string depth = Depth<Pixel>::kName;
    // The two routines of this depth, each named by routine and depth, such as
    // "RenderToneMatch16".
    const std::pair<std::string, DepthRenderFn> routines[] = {
        {"RenderToneMatch" + depth, Depth<Pixel>::kTone},
        {"RenderBalanceMatch" + depth, Depth<Pixel>::kBalance},
    };
    for (FrameSize size : kSizes) {
        const std::string size_name = SizeName(size);
        // For example "Copy8/64x64"; every render of this size and depth is compared with it.
        const std::string copy = "Copy" + depth + "/" + size_name;
        const std::string chains = "RunningUpdateChains" + depth + "/" + size_name;
        benchmark::RegisterBenchmark(copy.c_str(), [size](benchmark::State& state) {
            // The other depths' frames are released only when a copy benchmark runs; it is the
            // first benchmark registered for each size.
            FrameStore<Pixel>::DropOtherDepths();
            CopyFrames<Pixel>(state, size);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(chains.c_str(), [size](benchmark::State& state) {
            RunningUpdateChains<Pixel>(state, size);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        for (const auto& [routine, render] : routines) {
            // A routine counts as colour balance when its name contains "Balance".
            const bool balance = routine.find("Balance") != std::string::npos;
            for (Case c : {Case::Reference, Case::NoReference, Case::AmountZero, Case::NoUsablePixels}) {
                const std::string name = routine + "/" + size_name + "/" + CaseName(c);
                // The init-capture copies the function pointer, since a structured binding cannot
                // be captured by name before C++20.
                benchmark::RegisterBenchmark(name.c_str(), [render = render, size, c](benchmark::State& state) {
                    RenderFrames<Pixel>(state, render, size, c);
                })->Unit(benchmark::kMillisecond)->UseRealTime();
                // Against what each routine is measured.
                std::vector<std::string> floor = {copy};
                // The chains floor applies only to balance renders with a reference; the other
                // cases are set against the copy alone.
                if (balance && c == Case::Reference) floor.push_back(chains);
                // The pixel count is computed in 64 bits from the frame size.
                summary.AddRoutine(name, floor, size.width * std::int64_t{size.height});
            }
        }
        // Tone matching against the plain reading it is checked against,
        // where that reading is quick enough to time.
        if (size.width <= kLargestPlainSize && size.height <= kLargestPlainSize) {
            // Only 64x64 and 256x256 pass the size test above.
            const std::string plain = "PlainToneMatch" + depth + "/" + size_name + "/reference";
            benchmark::RegisterBenchmark(plain.c_str(), [size](benchmark::State& state) {
                RenderFrames<Pixel>(state, Depth<Pixel>::kPlainTone, size, Case::Reference);
            })->Unit(benchmark::kMillisecond)->UseRealTime();
            // Adds the same tone render name once more, now with the plain reading as its floor,
            // at the same pixel count.
            summary.AddRoutine("RenderToneMatch" + depth + "/" + size_name + "/reference", {plain},
                               size.width * std::int64_t{size.height});
        }
    }
    for (TonePass pass : {TonePass::Range, TonePass::Bins, TonePass::PixelLoop}) {
        // For example "ToneMatch16/3840x2160/bin pass".
        const std::string name = "ToneMatch" + depth + "/" + SizeName(kSplitSize) + "/" + TonePassName(pass);
        benchmark::RegisterBenchmark(name.c_str(), [pass](benchmark::State& state) {
            TonePassOfFrame<Pixel>(state, kSplitSize, pass);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        // Each pass is set against the whole tone render with a reference at the same size and
        // depth.
        summary.AddRoutine(name, {"RenderToneMatch" + depth + "/" + SizeName(kSplitSize) + "/reference"},
                           kSplitSize.width * std::int64_t{kSplitSize.height});
    }
    for (const auto& [routine, render] : routines) {
        std::vector<std::string> names;
        for (int threads : kThreadCounts) {
            // The same name for every thread count; the registered thread count is what tells the
            // runs apart.
            const std::string name = routine + "/" + SizeName(kThreadedSize) + "/frames in parallel";
            names.push_back(name);
            benchmark::RegisterBenchmark(name.c_str(), [render = render](benchmark::State& state) {
                RenderFramesInThreads<Pixel>(state, render, kThreadedSize);
            })
                ->Threads(threads)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                // Every thread's frames exist before the clocks start.
                ->Setup([](const benchmark::State& state) {
                    FrameStore<Pixel>::Instance().Prepare(kThreadedSize, state.threads());
                });
        }
        // Hands the summary the one shared benchmark name and the thread counts it was registered
        // with.
        summary.AddThreadScaling(routine + "/" + SizeName(kThreadedSize), names.front(), kThreadCounts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Leftover arguments end the run with status 1 before any frame is made or benchmark
    // registered.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // Only kSizes[0], 64x64, is measured: the 8-bit cool source with seed 1.
    for (const FrameSize size : {kSizes[0]}) {
        const BenchFrame<PF_Pixel8> frame = MakeFootageFrame<PF_Pixel8>(size.width, size.height, kCoolSource, 1);
        const MatteShares shares = MeasureMatte(frame);
        std::printf("Footage frames: %.1f %% transparent, %.1f %% partly transparent pixels\n",
                    100.0 * shares.transparent, 100.0 * shares.partial);
    }

    BenchSummary summary;
    // Depths are registered 8, 16, then float, and each depth's benchmarks are named with its
    // label.
    RegisterDepth<PF_Pixel8>(summary);
    RegisterDepth<PF_Pixel16>(summary);
    RegisterDepth<PF_PixelFloat>(summary);

    // The collector takes each result as it is reported, and the summary is printed only after
    // every benchmark has run.
    SummaryCollector collector(summary);
    benchmark::RunSpecifiedBenchmarks(&collector);
    summary.Print(stdout);
    benchmark::Shutdown();
    return 0;
}
