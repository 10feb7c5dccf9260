// Fuzzes the six render routines with whatever image records, output origin,
// amount, pixels and abort the host could hand over, and checks what every
// render must keep, whatever the algorithm:
// - the result is 0, or the abort code when abort asks to stop;
// - abort is polled once per 32 rows of each row loop, starting with row 0;
// - an output without pixels is neither written nor polled for;
// - output pixels outside the source are transparent black, the others keep
//   the source's alpha; unusable source pixels, and all of them when the
//   transfer is not active, are copied unchanged; a rewritten 16-bit
//   channel is at most 32768;
// - an abort in a statistics pass leaves the output untouched; one at row y
//   of the pixel loop leaves rows 0 to y - 1 as a full render writes them
//   and the rest untouched;
// - source and reference are never written, and no byte outside the three
//   images' pixels is read or written (AddressSanitizer, with exact
//   allocations and poisoned row padding).
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <vector>

#include "balance/balance_render.h"
#include "shell/effect_descriptor.h"
#include "tests/fuzz/exact_image.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_pixels.h"
#include "tests/reference/plain_pixel.h"
#include "tone/tone_render.h"

namespace {

constexpr A_long kMaxWidth = 40;
constexpr A_long kMaxHeight = 70;  // three polls of a row loop: rows 0, 32 and 64

struct Routine {
    const char* name;
    DepthRenderFn render;
    int passes_per_image;  // statistics passes over each image
};

// Abort as the host answers it: counts its polls and stops the render at one.
struct AbortPlan {
    int polls = 0;
    int stop_at_poll = -1;
    PF_Err code = 0;

    static PF_Err Poll(PF_ProgPtr effect_ref) {
        AbortPlan& plan = *reinterpret_cast<AbortPlan*>(effect_ref);
        return plan.polls++ == plan.stop_at_poll ? plan.code : PF_Err_NONE;
    }
};

template <typename Pixel>
bool Usable(const Pixel& pixel) {
    StraightColor color;
    double weight;
    return Unpremultiply(pixel, color, weight);
}

template <typename Pixel>
Pixel Load(const unsigned char* bytes) {
    Pixel pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

template <typename Pixel>
bool SameBytes(const Pixel& a, const Pixel& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename Pixel>
bool AnyUsable(const ExactImage& image) {
    if (!image.HasData() || !image.HasRowPixels()) return false;
    for (A_long y = 0; y < image.world()->height; ++y)
        for (A_long x = 0; x < image.world()->width; ++x)
            if (Usable(Load<Pixel>(image.PixelAt(x, y)))) return true;
    return false;
}

// Polls of one row loop over `rows` rows: rows 0, 32, 64, ...
std::int64_t LoopPolls(A_long rows) { return rows > 0 ? (std::int64_t{rows} + 31) / 32 : 0; }

// Whether output rows [0, rows) equal `written` and the others `untouched`.
bool RowsAre(const std::vector<unsigned char>& got, const std::vector<unsigned char>& written,
             const std::vector<unsigned char>& untouched, std::size_t row_bytes, std::int64_t rows) {
    const std::size_t split =
        std::min(got.size(), row_bytes * static_cast<std::size_t>(std::max<std::int64_t>(rows, 0)));
    return std::equal(got.begin(), got.begin() + split, written.begin()) &&
           std::equal(got.begin() + split, got.end(), untouched.begin() + split);
}

template <typename Pixel>
void FuzzRoutine(const Routine& routine, FuzzInput& in) {
    constexpr std::size_t kChannel = sizeof(Pixel{}.alpha);
    const std::uint8_t amount_mode = in.Byte();
    double amount = 0.0;
    switch (amount_mode % 8) {
        case 0: amount = 0.0; break;
        case 1: amount = 1.0; break;
        case 2: amount = in.Byte() / 100.0; break;
        case 3: amount = std::numeric_limits<double>::quiet_NaN(); break;
        case 4: amount = std::numeric_limits<double>::infinity(); break;
        case 5: amount = -std::numeric_limits<double>::infinity(); break;
        case 6: amount = -in.Byte() / 100.0; break;
        default: amount = in.Raw<double>(); break;
    }
    const bool reference_given = (amount_mode & 0x38) != 0x38;
    const ImageShape source_shape = ReadShape(in, sizeof(Pixel), kChannel, kMaxWidth, kMaxHeight, true);
    const ImageShape reference_shape = ReadShape(in, sizeof(Pixel), kChannel, kMaxWidth, kMaxHeight, true);
    const ImageShape output_shape = ReadShape(in, sizeof(Pixel), kChannel, kMaxWidth, kMaxHeight, false);
    PF_InData in_data{};
    in_data.output_origin_x = in.Origin();
    in_data.output_origin_y = in.Origin();
    const int stop_at_poll = in.Byte() % 32;
    PF_Err abort_code = in.Int32();
    if (abort_code == PF_Err_NONE) abort_code = -1;
    const bool palette = in.Byte() & 1;

    ExactImage source(source_shape, sizeof(Pixel));
    ExactImage reference(reference_shape, sizeof(Pixel));
    ExactImage output(output_shape, sizeof(Pixel));
    PixelSource pixels(in.rest(), in.rest_size(), palette);
    pixels.Fill<Pixel>(source);
    pixels.Fill<Pixel>(reference);
    pixels.Fill<Pixel>(output);
    const std::vector<unsigned char> source_before = source.Pixels();
    const std::vector<unsigned char> reference_before = reference.Pixels();
    const std::vector<unsigned char> output_before = output.Pixels();

    in_data.inter.abort = &AbortPlan::Poll;
    auto render = [&](AbortPlan& plan) {
        in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(&plan);
        return routine.render(&in_data, source.world(), reference_given ? reference.world() : nullptr,
                              output.world(), amount);
    };

    // What the contract fixes from the records alone.
    const PF_EffectWorld& o = *output.world();
    const PF_EffectWorld& s = *source.world();
    const bool output_has_pixels = o.data != nullptr && o.width != 0 && o.height != 0;
    const double m = amount > 1.0 ? 1.0 : (amount < 0.0 ? 0.0 : amount);
    const bool gathers = m > 0.0 && reference_given && reference.HasData();
    const bool active = gathers && AnyUsable<Pixel>(source) && AnyUsable<Pixel>(reference);
    const std::int64_t statistics_polls =
        gathers ? routine.passes_per_image * ((source.HasData() ? LoopPolls(s.height) : 0) +
                                              LoopPolls(reference.world()->height))
                : 0;
    const std::int64_t expected_polls = output_has_pixels ? statistics_polls + LoopPolls(o.height) : 0;

    AbortPlan full;
    const PF_Err result = render(full);
    FUZZ_CHECK(result == PF_Err_NONE, "%s returned %d without an abort", routine.name, result);
    FUZZ_CHECK(full.polls == expected_polls, "%s polled abort %d times, not %lld", routine.name, full.polls,
               static_cast<long long>(expected_polls));
    FUZZ_CHECK(source.Pixels() == source_before, "%s wrote the source", routine.name);
    FUZZ_CHECK(reference.Pixels() == reference_before, "%s wrote the reference", routine.name);
    FUZZ_CHECK(source.PaddingIntact() && reference.PaddingIntact() && output.PaddingIntact(),
               "%s wrote row padding", routine.name);
    if (!output_has_pixels) FUZZ_CHECK(output.Pixels() == output_before, "%s wrote an empty output", routine.name);

    for (A_long y = 0; output.HasData() && y < o.height; ++y) {
        for (A_long x = 0; x < o.width; ++x) {
            const Pixel got = Load<Pixel>(output.PixelAt(x, y));
            const std::int64_t sx = std::int64_t{x} - in_data.output_origin_x;
            const std::int64_t sy = std::int64_t{y} - in_data.output_origin_y;
            if (!source.HasData() || sx < 0 || sx >= s.width || sy < 0 || sy >= s.height) {
                FUZZ_CHECK(SameBytes(got, Pixel{}), "%s: output (%d, %d) outside the source is not transparent black",
                           routine.name, x, y);
                continue;
            }
            const Pixel was = Load<Pixel>(source.PixelAt(sx, sy));
            FUZZ_CHECK(std::memcmp(&got.alpha, &was.alpha, sizeof was.alpha) == 0,
                       "%s: output (%d, %d) has not the source's alpha", routine.name, x, y);
            if (!active || !Usable(was)) {
                FUZZ_CHECK(SameBytes(got, was), "%s: output (%d, %d) is not a copy of its %s source pixel",
                           routine.name, x, y, active ? "unusable" : "(inactive)");
            } else if constexpr (std::is_same_v<Pixel, PF_Pixel16>) {
                constexpr A_u_short kFull = kPixelFullScale<PF_Pixel16>;
                FUZZ_CHECK(got.red <= kFull && got.green <= kFull && got.blue <= kFull,
                           "%s: output (%d, %d) beyond full scale", routine.name, x, y);
            }
        }
    }

    // The same render stopped at one poll.
    if (stop_at_poll >= full.polls) return;
    const std::vector<unsigned char> written = output.Pixels();
    output.SetPixels(output_before);
    AbortPlan stopped;
    stopped.stop_at_poll = stop_at_poll;
    stopped.code = abort_code;
    FUZZ_CHECK(render(stopped) == abort_code, "%s did not return the abort code", routine.name);
    FUZZ_CHECK(stopped.polls == stop_at_poll + 1, "%s polled again after an abort", routine.name);
    const std::int64_t rows_before = stop_at_poll < statistics_polls ? 0 : 32 * (stop_at_poll - statistics_polls);
    const std::size_t row_bytes = static_cast<std::size_t>(std::max(o.width, 0)) * sizeof(Pixel);
    FUZZ_CHECK(RowsAre(output.Pixels(), written, output_before, row_bytes, rows_before),
               "%s: stopped at poll %d, rows other than 0..%lld written", routine.name, stop_at_poll,
               static_cast<long long>(rows_before - 1));
    FUZZ_CHECK(output.PaddingIntact(), "%s wrote row padding", routine.name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Routine kRoutines[] = {
        {"RenderToneMatch8", RenderToneMatch8, 2},       {"RenderToneMatch16", RenderToneMatch16, 2},
        {"RenderToneMatchFloat", RenderToneMatchFloat, 2}, {"RenderBalanceMatch8", RenderBalanceMatch8, 1},
        {"RenderBalanceMatch16", RenderBalanceMatch16, 1}, {"RenderBalanceMatchFloat", RenderBalanceMatchFloat, 1},
    };
    FuzzInput in(data, size);
    const std::uint8_t choice = in.Byte() % 6;
    const Routine& routine = kRoutines[choice];
    switch (choice % 3) {
        case 0: FuzzRoutine<PF_Pixel8>(routine, in); break;
        case 1: FuzzRoutine<PF_Pixel16>(routine, in); break;
        default: FuzzRoutine<PF_PixelFloat>(routine, in); break;
    }
    return 0;
}
