// The fast paths against the plain reading of the rules (tests/reference),
// bit for bit, on a generated corpus: every depth, random sizes, strides,
// row orders, origins and amounts; footage-like, flat, single-pixel,
// transparent and extreme pixels (16-bit alphas above 32768, float alphas
// above 1, infinite or NaN, negative and non-finite colours, denormals);
// aborts at any poll. Each case is rendered and measured with the kernels of
// every instruction set this processor supports, and must give the same
// output frame, the same return code and abort calls, and the same records:
// histograms after each pass, profiles, transferred colours, channel
// statistics and balance transfers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "balance/balance_matching.h"
#include "balance/balance_transfer.h"
#include "balance/channel_stats.h"
#include "pixel/instruction_set.h"
#include "pixel/pixel_traits.h"
#include "pixel/render_loop.h"
#include "tests/reference/plain_pixel.h"
#include "tests/reference/reference_balance.h"
#include "tests/reference/reference_tone.h"
#include "tests/reference/widest_kernel_passes.h"
#include "tests/support/abort_probe.h"
#include "tests/support/synthetic_pixels.h"
#include "tests/support/test_image.h"
#include "tone/reproducible_asinh.h"
#include "tone/tone_histogram.h"
#include "tone/tone_luma.h"
#include "tone/tone_matching.h"
#include "tone/tone_profile.h"
#include "tone/tone_transfer.h"

namespace {

// Cases per depth and algorithm; each is checked on every instruction set.
constexpr int kCasesPerDepth = 120;

// Gives the label used in traces and in the recorded property; a value outside the three
// enumerators falls through to "?".
const char* Name(InstructionSet set) {
    switch (set) {
        case InstructionSet::kSse2: return "SSE2";
        case InstructionSet::kAvx2: return "AVX2";
        case InstructionSet::kAvx512: return "AVX-512";
    }
    return "?";
}

// Those this processor has; the test's report names them, since a set it
// lacks is not checked here.
std::vector<InstructionSet> SupportedInstructionSets() {
    std::vector<InstructionSet> sets;
    std::string names;
    // Probes the sets in a fixed order, so the report lists them the same way on every run.
    for (InstructionSet set : {InstructionSet::kSse2, InstructionSet::kAvx2, InstructionSet::kAvx512}) {
        if (!IsSupported(set)) continue;
        sets.push_back(set);
        // Names are joined with single spaces, and the joined string is recorded as the test's
        // instruction_sets property.
        names += std::string(names.empty() ? "" : " ") + Name(set);
    }
    ::testing::Test::RecordProperty("instruction_sets", names);
    return sets;
}

// splitmix64: the same corpus on every build.
class Random {
public:
    // The seed fixes the whole sequence, so one seed always reproduces the same corpus.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // The top 53 bits of Next, scaled by 2^-53, give a fraction in [0, 1), so the result lies in
    // [low, high).
    double Uniform(double low, double high) { return low + (high - low) * (static_cast<double>(Next() >> 11) * 0x1p-53); }
    // Both ends are included: Int(0, 3) takes Next modulo 4 and gives 0 to 3. high must be at
    // least low, otherwise the count wraps.
    int Int(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1)); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
    template <typename T, std::size_t N>
    T Pick(const T (&values)[N]) {
        // Picks uniformly from a fixed array, using Next modulo its length as the index.
        return values[Next() % N];
    }

private:
    std::uint64_t state_;
};

// The channel type of a pixel record, taken from its alpha member.
template <typename Pixel>
using Channel = decltype(Pixel{}.alpha);

// Values that sit on the edges of the rules, per depth.
template <typename Pixel>
struct EdgeValues;
template <>
struct EdgeValues<PF_Pixel8> {
    // Stored as doubles so that one table shape serves every depth; EdgePixel casts each value to
    // the channel type.
    static constexpr double kAlphas[] = {0, 1, 2, 127, 128, 254, 255};
    static constexpr double kChannels[] = {0, 1, 2, 127, 128, 254, 255};
};
template <>
struct EdgeValues<PF_Pixel16> {
    // Every value fits in A_u_short, so none wraps when EdgePixel casts it.
    static constexpr double kAlphas[] = {0, 1, 2, 16384, 32767, 32768, 32769, 40000, 65535};
    static constexpr double kChannels[] = {0, 1, 16384, 32767, 32768, 32769, 65535};
};
template <>
struct EdgeValues<PF_PixelFloat> {
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    static constexpr float kDenormal = std::numeric_limits<float>::denorm_min();
    static constexpr float kBelowUsable = 1e-8f;           // the float nearest 1e-8 lies below it
    static constexpr float kAboveUsable = 1.00000008e-8f;  // the next float up
    // Mixes signed zeros, the two floats on either side of 1e-8, denormals, values above one,
    // infinities and NaN; 1e-9 and 1e30 become the nearest float when cast.
    static constexpr double kAlphas[] = {0.0, -0.0, kBelowUsable, kAboveUsable, 1e-9, kDenormal, 0.25, 0.5,
                                         1.0, 1.5, 2.0, kInf, -kInf, kNaN, -1.0, 1e30};
    static constexpr double kChannels[] = {0.0, -0.0, 0.5, 1.0, -0.2, 1.7, 1e-30, kDenormal, -kDenormal,
                                           1e30, 3e38, -3e38, kInf, -kInf, kNaN, 1e-7, 2e-6};
};

// Chooses the generator FillImage uses for every pixel of an image; kMixed chooses again for each
// pixel.
enum class Style { kFootage, kFlat, kSinglePixel, kTransparent, kEdges, kMixed };

// A frame that looks like footage: a gradient with a cast and noise, and a
// matte with partly transparent and transparent parts.
template <typename Pixel>
Pixel FootagePixel(Random& random, A_long x, A_long y, double cast) {
    // Brightness ramps diagonally and wraps every unit. At x = 10, y = 20 the sum is 0.55, so luma
    // is 0.05 + 0.8 × 0.55 = 0.49; the range is [0.05, 0.85).
    const double luma = 0.05 + 0.8 * std::fmod(0.013 * x + 0.021 * y, 1.0);
    // Red and blue move in opposite directions by the image's cast, and each channel gets up to 3%
    // noise.
    const double red = luma * (1 + cast + 0.03 * random.Uniform(-1, 1));
    const double green = luma * (1 + 0.03 * random.Uniform(-1, 1));
    const double blue = luma * (1 - cast + 0.03 * random.Uniform(-1, 1));
    // 80% of pixels are opaque; of the rest, half take a random partial alpha and half are fully
    // transparent, so 10% each.
    const double alpha = random.Chance(0.8) ? 1.0 : random.Chance(0.5) ? random.Uniform(0, 1) : 0.0;
    return PremultipliedPixel<Pixel>(alpha, red, green, blue);
}

template <typename Pixel>
Pixel EdgePixel(Random& random) {
    using Edges = EdgeValues<Pixel>;
    using C = Channel<Pixel>;
    // Each of the four members is drawn independently from the depth's edge tables, in the
    // record's member order with alpha first.
    return {static_cast<C>(random.Pick(Edges::kAlphas)), static_cast<C>(random.Pick(Edges::kChannels)),
            static_cast<C>(random.Pick(Edges::kChannels)), static_cast<C>(random.Pick(Edges::kChannels))};
}

template <typename Pixel>
Pixel RandomBitsPixel(Random& random) {
    Pixel pixel;
    // Sixteen random bytes are drawn, and memcpy takes only sizeof(Pixel) of them, so any bit
    // pattern can appear, NaN payloads included.
    const std::uint64_t bits[2] = {random.Next(), random.Next()};
    std::memcpy(&pixel, bits, sizeof pixel);
    return pixel;
}

template <typename Pixel>
void FillImage(TestImage<Pixel>& image, A_long width, A_long height, Style style, Random& random) {
    // The cast, the flat pixel and the single pixel's position are drawn before the loop whatever
    // the style, so every style consumes these draws in the same order.
    const double cast = random.Uniform(-0.1, 0.1);
    const Pixel flat = FootagePixel<Pixel>(random, random.Int(0, 99), random.Int(0, 99), cast);
    // With a zero width the bounds collapse to Int(0, 0) instead of Int(0, -1), which Int cannot
    // take; the loop then writes no pixel anyway.
    const A_long single_x = random.Int(0, width > 0 ? width - 1 : 0);
    const A_long single_y = random.Int(0, height > 0 ? height - 1 : 0);
    for (A_long y = 0; y < height; ++y) {
        for (A_long x = 0; x < width; ++x) {
            // Zero-initialised, so any pixel the flat or single-pixel style leaves empty is
            // transparent black.
            Pixel pixel{};
            switch (style) {
                case Style::kFootage: pixel = FootagePixel<Pixel>(random, x, y, cast); break;
                case Style::kFlat: pixel = random.Chance(0.9) ? flat : Pixel{}; break;
                // Exactly one pixel carries colour and all others are zero, unless the image has
                // no pixels.
                case Style::kSinglePixel: pixel = x == single_x && y == single_y ? flat : Pixel{}; break;
                // Edge colour values under a zero alpha, so the transparent rules meet odd
                // colours.
                case Style::kTransparent: pixel = EdgePixel<Pixel>(random); pixel.alpha = 0; break;
                case Style::kEdges: pixel = EdgePixel<Pixel>(random); break;
                case Style::kMixed: {
                    // Six in ten pixels are footage, three in ten edge values and one in ten raw
                    // bits.
                    const int pick = random.Int(0, 9);
                    pixel = pick < 6 ? FootagePixel<Pixel>(random, x, y, cast)
                            : pick < 9 ? EdgePixel<Pixel>(random)
                                       : RandomBitsPixel<Pixel>(random);
                    break;
                }
            }
            image.at(x, y) = pixel;
        }
    }
}

// An image of the corpus; sometimes without data, sometimes of a negative
// size (which gives no rows or no pixels).
template <typename Pixel>
std::unique_ptr<TestImage<Pixel>> CorpusImage(Random& random) {
    // 15% of images are wide (60 to 300 columns) and 10% are tall (33 to 70 rows); the rest are at
    // most 40 by 12, zero sizes included.
    const bool wide = random.Chance(0.15);
    const A_long width = wide ? random.Int(60, 300) : random.Int(0, 40);
    const A_long height = random.Chance(0.1) ? random.Int(33, 70) : random.Int(0, 12);
    const RowOrder order = random.Chance(0.3) ? RowOrder::BottomUp : RowOrder::TopDown;
    auto image = std::make_unique<TestImage<Pixel>>(width, height, order, random.Int(0, 3));
    const Style styles[] = {Style::kFootage, Style::kFootage, Style::kMixed, Style::kMixed, Style::kEdges,
                            Style::kFlat,    Style::kSinglePixel, Style::kTransparent};
    FillImage(*image, width, height, random.Pick(styles), random);
    // The world is altered only after filling, so the storage still holds pixels while the frame
    // reports no data or a negative size.
    if (random.Chance(0.04)) image->world()->data = nullptr;
    if (random.Chance(0.03)) image->world()->width = -width;
    if (random.Chance(0.03)) image->world()->height = -height;
    return image;
}

double CorpusAmount(Random& random) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double amounts[] = {1.0, 1.0, 0.5, 0.3, 2.5, 1e-9, 0.0, -1.0, kNaN};
    // 30% of amounts are uniform in [0, 1); the rest come from the list, where 1.0 appears twice,
    // and zero, negative and NaN amounts also occur.
    return random.Chance(0.3) ? random.Uniform(0, 1) : random.Pick(amounts);
}

A_long CorpusOrigin(Random& random) {
    const A_long extremes[] = {std::numeric_limits<A_long>::min(), std::numeric_limits<A_long>::max()};
    // Mostly small offsets, but 3% take the most negative or most positive A_long, so arithmetic
    // on the origin reaches its limits.
    return random.Chance(0.03) ? random.Pick(extremes) : random.Int(-20, 20);
}

// A whole render call: its result, its abort calls and its output frame.
struct RenderOutcome {
    PF_Err result;
    // Counted by the AbortProbe, so the fast and plain renders must poll abort the same number of
    // times.
    int abort_calls;
    // Holds the output storage as raw bytes, so the comparison is bit for bit and NaNs match only
    // when their bits do.
    std::vector<std::uint8_t> output;
};

template <typename Pixel>
struct RenderCase {
    std::unique_ptr<TestImage<Pixel>> source, reference, output;
    // When set, the render receives a null reference world.
    bool no_reference;
    bool in_place;  // the output is the source's own memory
    double amount;
    A_long origin_x, origin_y;
    int failing_call;  // -1: abort never asks to stop
};

template <typename Pixel>
RenderCase<Pixel> MakeRenderCase(Random& random) {
    RenderCase<Pixel> c;
    c.source = CorpusImage<Pixel>(random);
    c.reference = CorpusImage<Pixel>(random);
    c.no_reference = random.Chance(0.05);
    // In-place only when the source has data, since the source then serves as both input and
    // output.
    c.in_place = random.Chance(0.05) && c.source->world()->data != nullptr;
    // The output size is drawn independently of the source size, so the two often disagree.
    c.output = std::make_unique<TestImage<Pixel>>(random.Int(0, 45), random.Int(0, 40), RowOrder::TopDown,
                                                   random.Int(0, 2));
    c.amount = CorpusAmount(random);
    // In-place renders keep the origin at zero; otherwise the origin can be extreme.
    c.origin_x = c.in_place ? 0 : CorpusOrigin(random);
    c.origin_y = c.in_place ? 0 : CorpusOrigin(random);
    // One case in five picks a call index from 0 to 8 at which the probe starts failing.
    c.failing_call = random.Chance(0.2) ? random.Int(0, 8) : -1;
    return c;
}

template <typename Pixel, typename Render>
RenderOutcome RunRender(const RenderCase<Pixel>& c, Render&& render) {
    // Each run writes into its own copy of the output, or of the source when in place.
    TestImage<Pixel> output = c.in_place ? *c.source : *c.output;
    AbortProbe probe;
    if (c.failing_call >= 0) probe.FailFromCall(c.failing_call, 33);
    const PF_InData in_data = probe.InData(c.origin_x, c.origin_y);
    const PF_EffectWorld* reference = c.no_reference ? nullptr : c.reference->world();
    // In place, the source is the copied output's own world, so each run reads and writes the same
    // memory without touching the case's images.
    const PF_EffectWorld* source = c.in_place ? output.world() : c.source->world();
    RenderOutcome outcome;
    // The fast and plain paths both pass through this one function, so they see identical inputs.
    outcome.result = render(&in_data, source, reference, output.world(), c.amount);
    outcome.abort_calls = probe.calls();
    // The whole storage is copied, not only the frame's pixels, so a stray write anywhere in it
    // also shows as a difference.
    outcome.output.resize(output.storage().size() * sizeof(Pixel));
    // memcpy is skipped when the storage is empty, where data() may be null.
    if (!outcome.output.empty()) std::memcpy(outcome.output.data(), output.storage().data(), outcome.output.size());
    return outcome;
}

// The render loop with one kernel table.
template <typename Pixel, typename Algorithm>
RenderOutcome RunFastRender(const RenderCase<Pixel>& c, const typename Algorithm::template Kernels<Pixel>& kernels) {
    // The lambda matches the reference render's signature, so RunRender treats both the same way.
    return RunRender(c, [&kernels](const PF_InData* in_data, const PF_EffectWorld* source,
                                   const PF_EffectWorld* reference, PF_EffectWorld* output, double amount) {
        return RenderFrame<Pixel, Algorithm>(in_data, source, reference, output, amount, kernels);
    });
}

void ExpectSameOutcome(const RenderOutcome& fast, const RenderOutcome& plain) {
    EXPECT_EQ(fast.result, plain.result);
    EXPECT_EQ(fast.abort_calls, plain.abort_calls);
    // The byte vectors are compared with ==, and only a short message is reported because frames
    // can be large.
    EXPECT_TRUE(fast.output == plain.output) << "the output frames differ";
}

template <typename Record>
bool SameRecord(const Record& a, const Record& b) {
    // memcmp compares bits, so -0.0 differs from 0.0 and identical NaNs match, unlike ==.
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// The straight colours of an image's usable pixels, as the transfer meets them.
template <typename Pixel>
std::vector<StraightColor> UsableColors(const TestImage<Pixel>& image) {
    std::vector<StraightColor> colors;
    const PF_EffectWorld& world = *image.world();
    // A frame without data has no usable colours.
    if (world.data == nullptr) return colors;
    for (A_long y = 0; y < world.height; ++y) {
        for (A_long x = 0; x < world.width; ++x) {
            StraightColor color;
            double weight;
            // Keeps only the pixels Unpremultiply accepts, in row-major order.
            if (Unpremultiply(image.at(x, y), color, weight)) colors.push_back(color);
        }
    }
    return colors;
}

// One pass over one image, into a new histogram or one that an earlier
// measurement left.
template <typename Pixel>
struct Measurement {
    const TestImage<Pixel>* image;
    // Passed straight to the gather as its range-pass flag.
    bool range_pass;
    int continues;  // index of the earlier measurement, or -1
};

struct MeasuredHistogram {
    PF_Err result;
    // Held through a shared pointer, so copying a MeasuredHistogram into the vector does not copy
    // the histogram.
    std::shared_ptr<ToneHistogram> histogram;
};

template <typename Pixel, typename Gather>
MeasuredHistogram Measure(const Measurement<Pixel>& m, const std::vector<MeasuredHistogram>& earlier,
                          int failing_call, Gather&& gather) {
    auto histogram = std::make_shared<ToneHistogram>();
    // A fresh measurement starts from the initialised state; a continuing one replaces it on the
    // next line.
    InitToneHistogram(*histogram);
    // Continuing copies the earlier histogram by value, so the earlier record stays intact for its
    // own comparison.
    if (m.continues >= 0) *histogram = *earlier[m.continues].histogram;
    AbortProbe probe;
    // The case's failing call is reduced to 0, 1 or 2 for the gather's probe.
    if (failing_call >= 0) probe.FailFromCall(failing_call % 3, 5);
    const PF_Err result = gather(probe.InData(), *m.image->world(), *histogram, m.range_pass);
    return {result, histogram};
}

template <typename Pixel>
class FastPathCorpus : public ::testing::Test {};
using PixelRecords = ::testing::Types<PF_Pixel8, PF_Pixel16, PF_PixelFloat>;
// Each typed test runs once per depth.
TYPED_TEST_SUITE(FastPathCorpus, PixelRecords);

TYPED_TEST(FastPathCorpus, ToneMatchingGivesTheReferencesBits) {
    using Pixel = TypeParam;
    const std::vector<InstructionSet> sets = SupportedInstructionSets();
    // The seed is offset by the record size, which differs across the three depths, so each depth
    // has its own corpus.
    Random random(0x70E0 + sizeof(Pixel));
    for (int n = 0; n < kCasesPerDepth; ++n) {
        SCOPED_TRACE(::testing::Message() << "case " << n);
        const RenderCase<Pixel> c = MakeRenderCase<Pixel>(random);
        // The reference render gives the expected outcome once, and each instruction set's kernels
        // must then match it.
        const RenderOutcome plain = RunRender(c, &reference::RenderToneMatch<Pixel>);

        // Each image measured alone, pass by pass, with an abort now and then;
        // last, the reference binned by the source's range.
        const std::vector<Measurement<Pixel>> measurements = {
            {c.source.get(), true, -1},   {c.source.get(), false, 0},    {c.reference.get(), true, -1},
            {c.reference.get(), false, 2}, {c.reference.get(), false, 0},
        };
        // Built in order so each continuing measurement can copy the entry it names, which must
        // come earlier in the list.
        std::vector<MeasuredHistogram> plain_histograms;
        for (const Measurement<Pixel>& m : measurements) {
            plain_histograms.push_back(Measure(m, plain_histograms, c.failing_call, [](auto&&... args) {
                return reference::GatherToneStats<Pixel>(args...);
            }));
        }

        // Every fast measurement continues from the plain histogram, not a fast one, so a mismatch
        // points to the one pass that made it.
        for (InstructionSet set : sets) {
            SCOPED_TRACE(Name(set));
            const ToneKernels<Pixel>& kernels = ToneMatching::kKernels.For<Pixel>(set);
            ExpectSameOutcome(RunFastRender<Pixel, ToneMatching>(c, kernels), plain);
            for (std::size_t i = 0; i < measurements.size(); ++i) {
                const MeasuredHistogram fast =
                    Measure(measurements[i], plain_histograms, c.failing_call, [&kernels](auto&&... args) {
                        return GatherToneStats<Pixel>(args..., kernels);
                    });
                // ASSERT stops the case at the first measurement that differs.
                ASSERT_EQ(fast.result, plain_histograms[i].result) << "measurement " << i;
                ASSERT_TRUE(SameRecord(*fast.histogram, *plain_histograms[i].histogram)) << "measurement " << i;
            }
        }

        // The profiles of the two measurements, and colours moved between them.
        ToneProfilePair profiles;
        // Profiles come from the binning passes: entry 1 for the source and entry 3 for the
        // reference, each continuing its own range pass.
        BuildToneProfile(profiles.source, *plain_histograms[1].histogram);
        BuildToneProfile(profiles.reference, *plain_histograms[3].histogram);
        std::vector<StraightColor> colors = UsableColors(*c.source);
        // Zero, a grey at the source's second anchor, and negative zero are added to the image's
        // colours, so the list is never empty.
        colors.push_back({0.0, 0.0, 0.0});
        colors.push_back({profiles.source.anchor[1], profiles.source.anchor[1], profiles.source.anchor[1]});
        colors.push_back({-0.0, -0.0, -0.0});
        for (const StraightColor& color : colors) {
            StraightColor fast, plain_color;
            TransferTone(profiles, color, fast);
            reference::TransferTone(profiles, color, plain_color);
            ASSERT_TRUE(SameRecord(fast, plain_color)) << "TransferTone";
        }
        // The reference's three anchors, signed zeros, tiny, negative and huge lumas, and the
        // green of the first colour, which is the image's first usable pixel or the appended zero.
        for (double luma : {profiles.reference.anchor[0], profiles.reference.anchor[1], profiles.reference.anchor[2],
                            -0.0, 0.0, 1e-300, -1.0, 1e300, colors.front().green}) {
            double fast_cast[3], plain_cast[3], fast_confidence, plain_confidence;
            LookupToneBand(profiles.reference, luma, fast_cast, fast_confidence);
            reference::LookupToneBand(profiles.reference, luma, plain_cast, plain_confidence);
            // The cast arrays are compared as whole three-double records.
            ASSERT_TRUE(SameRecord(fast_cast, plain_cast) && SameRecord(fast_confidence, plain_confidence))
                << "LookupToneBand at " << luma;
        }
    }
}

// Opaque 8-bit pixels whose exact luma keys, 2126 R + 7152 G + 722 B, tie
// but whose double lumas differ in the last bit, at the darkest and at the
// brightest key, the extreme double in the later row: the range must be the
// least and the greatest double, which a range pass that compared keys alone
// would miss.
TEST(FastPathRange, TiedLumaKeysGiveTheExtremeDoubles) {
    constexpr A_long kWidth = 32;
    TestImage<PF_Pixel8> image(kWidth, 3, RowOrder::TopDown, 0);
    for (A_long y = 0; y < 3; ++y) {
        // A grey background that is neither darkest nor brightest.
        for (A_long x = 0; x < kWidth; ++x) image.at(x, y) = {255, 100, 100, 100};
    }
    const PF_Pixel8 darkest_first = {255, 0, 0, 123}, darkest = {255, 31, 3, 2};        // key 88,806
    const PF_Pixel8 brightest_first = {255, 255, 255, 134}, brightest = {255, 224, 252, 255};  // key 2,462,638
    // Columns 4 and 9 of row 0 hold the pixels met first; columns 17 and 25 of row 1 hold the
    // extremes.
    image.at(4, 0) = darkest_first;
    image.at(9, 0) = brightest_first;
    image.at(17, 1) = darkest;
    image.at(25, 1) = brightest;
    const auto luma = [](const PF_Pixel8& p) {
        // Computes luma with a single lane from channels scaled to [0, 1].
        return ToneLuma<LaneTypes<1>>({p.red / 255.0, p.green / 255.0, p.blue / 255.0});
    };
    // Guards the setup: the later pixels must really be the extreme doubles, or the test would
    // prove nothing.
    ASSERT_LT(luma(darkest), luma(darkest_first));
    ASSERT_GT(luma(brightest), luma(brightest_first));
    AbortProbe probe;
    ToneHistogram plain;
    InitToneHistogram(plain);
    reference::GatherToneStats<PF_Pixel8>(probe.InData(), *image.world(), plain, true);
    // The plain pass must reach exactly the asinh of the extreme lumas; the fast passes are then
    // held to its bits.
    ASSERT_EQ(plain.min_asinh_luma, ReproducibleAsinh(luma(darkest)));
    ASSERT_EQ(plain.max_asinh_luma, ReproducibleAsinh(luma(brightest)));
    for (InstructionSet set : SupportedInstructionSets()) {
        SCOPED_TRACE(Name(set));
        ToneHistogram fast;
        InitToneHistogram(fast);
        GatherToneStats<PF_Pixel8>(probe.InData(), *image.world(), fast, true,
                                   ToneMatching::kKernels.For<PF_Pixel8>(set));
        EXPECT_TRUE(SameRecord(fast.min_asinh_luma, plain.min_asinh_luma));
        EXPECT_TRUE(SameRecord(fast.max_asinh_luma, plain.max_asinh_luma));
    }
}

TYPED_TEST(FastPathCorpus, ColourBalanceGivesTheReferencesBits) {
    using Pixel = TypeParam;
    const std::vector<InstructionSet> sets = SupportedInstructionSets();
    Random random(0xBA1A + sizeof(Pixel));
    // Three times as many cases as tone matching: 360 per depth.
    for (int n = 0; n < 3 * kCasesPerDepth; ++n) {
        SCOPED_TRACE(::testing::Message() << "case " << n);
        const RenderCase<Pixel> c = MakeRenderCase<Pixel>(random);
        const RenderOutcome plain = RunRender(c, &reference::RenderBalanceMatch<Pixel>);

        // Zero-initialised so that records later compared with memcmp start from identical bytes.
        ChannelStats plain_stats[2] = {};
        const TestImage<Pixel>* images[2] = {c.source.get(), c.reference.get()};
        PF_Err plain_results[2];
        for (int i = 0; i < 2; ++i) {
            AbortProbe probe;
            // Uses the same abort schedule as the fast gathers below, so their results can be
            // compared.
            if (c.failing_call >= 0) probe.FailFromCall(c.failing_call % 3, 5);
            plain_results[i] = reference::GatherChannelStats<Pixel>(probe.InData(), *images[i]->world(), plain_stats[i]);
        }
        // The plain transfer is built once and is the expected record for every instruction set.
        const BalanceTransfer plain_transfer = BuildBalanceTransfer(plain_stats[0], plain_stats[1]);

        for (InstructionSet set : sets) {
            SCOPED_TRACE(Name(set));
            const BalanceKernels<Pixel>& kernels = BalanceMatching::kKernels.For<Pixel>(set);
            ExpectSameOutcome(RunFastRender<Pixel, BalanceMatching>(c, kernels), plain);
            ChannelStats stats[2] = {};
            for (int i = 0; i < 2; ++i) {
                AbortProbe probe;
                if (c.failing_call >= 0) probe.FailFromCall(c.failing_call % 3, 5);
                // The fast gather receives abort through HostAbort and uses the set's gather
                // kernel, and it must return the plain result.
                ASSERT_EQ(GatherChannelStats<Pixel>(HostAbort(probe.InData()), *images[i]->world(), stats[i], kernels.gather),
                          plain_results[i]);
                ASSERT_TRUE(SameRecord(stats[i], plain_stats[i])) << (i == 0 ? "source" : "reference");
            }
            ASSERT_TRUE(SameRecord(BuildBalanceTransfer(stats[0], stats[1]), plain_transfer));
        }
        // ApplyBalanceTransfer takes no kernel table, so it is checked once per case against the
        // reference over the source's usable colours.
        for (const StraightColor& color : UsableColors(*c.source)) {
            ASSERT_TRUE(SameRecord(ApplyBalanceTransfer(plain_transfer, color),
                                   reference::ApplyBalanceTransfer(plain_transfer, color)));
        }
    }
}

}  // namespace
