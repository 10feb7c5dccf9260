/*
 * Drives an effect module through a host's commands and prints one line per step, so that two
 * hosts' outputs can be compared. The frames come from an integer hash of each pixel's position,
 * so every build produces the same pixels. MakeFrames builds the frames, HandOver loads their
 * records and the case's values into a StandInHost, SendRender sends the commands, and Digest
 * reduces the output to one number for the printed line. SendCommands sends about, global setup
 * and parameter setup first. It then renders every case, repeats the smart cases on a small-stack
 * thread whose lines must match the first pass, and ends with the patterned-record checks.
 */
#include "tests/module_host/module_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "tests/module_host/patterned_records.h"

namespace {

// Control characters as escapes, so that a line stays one line.
std::string Printable(const std::string& text) {
    std::string printable;
    for (const char c : text) {
        // A carriage return gets its short escape; a line feed falls to the hex branch below, as
        // \x0A.
        if (c == '\r') {
            printable += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
            printable += escape;
        } else {
            // Bytes from 0x20 up, including those at or above 0x80, pass through unchanged because
            // the test uses the unsigned value.
            printable += c;
        }
    }
    return printable;
}

std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    // Zero-padded to at least `digits` upper-case hex digits, but never truncated: Hex(0x2A, 8)
    // gives 0000002A, and 24 bytes hold all 16 digits of any 64-bit value.
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string RectText(const PF_LRect& r) {
    // Printed in field order left, top, right, bottom; kRequestedRect prints as (-6, -4, 74, 53).
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// The same on every build: integer arithmetic only.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    // The multiplies wrap modulo 2^32, which is defined for unsigned types. The xor-shift rounds
    // then fold high bits into the low bits that the modulus tests in SampleAt use.
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// A tone ramp across the frame with a colour cast and a little noise; every
// sixth pixel vivid; every thirteenth fully transparent, every fifth partly.
struct FrameStyle {
    A_long width, height;
    RowOrder order;
    // Row padding handed to TestImage with the size and row order.
    A_long padding;
    std::uint32_t seed;
    // The ramp runs from tone_low toward tone_high, on the 16-bit scale.
    std::int32_t tone_low, tone_high;
    // Offset added to channel c's ramp value before the noise.
    std::int32_t cast[3];
};
// The source is 67×45, top-down and unpadded, with a ramp from 2000 to 30000.
constexpr FrameStyle kSourceStyle = {67, 45, RowOrder::TopDown, 0, 1, 2000, 30000, {900, 0, -700}};
// The reference differs from the source in size, row order, padding, seed, tone range and cast.
constexpr FrameStyle kReferenceStyle = {41, 58, RowOrder::BottomUp, 2, 2, 7000, 23000, {-500, 100, 800}};
// The output is larger than the source in both directions.
constexpr A_long kOutputWidth = 80, kOutputHeight = 57, kOutputPadding = 3;
// This origin goes into in_data, and kRequestedRect is the output shifted by its negative.
constexpr A_long kOutputOriginX = 6, kOutputOriginY = 4;

// Straight colour and alpha, on the 16-bit record's scale.
constexpr std::int64_t kSampleFull = kPixelFullScale<PF_Pixel16>;

// One pixel before storage: alpha and colour are straight, not premultiplied, each in
// 0..kSampleFull.
struct Sample {
    std::int64_t alpha;
    std::int64_t channel[3];
};

Sample SampleAt(const FrameStyle& style, A_long x, A_long y) {
    const std::uint32_t h = Hash(std::uint32_t(x), std::uint32_t(y), style.seed);
    Sample s;
    // A pixel is fully transparent when h % 13 is 0. Otherwise, when h % 5 is 0, it takes a
    // partial alpha from the bits above 8, in 0..kSampleFull-1. Every other pixel is opaque.
    s.alpha = h % 13 == 0 ? 0 : h % 5 == 0 ? (h >> 8) % kSampleFull : kSampleFull;
    // The ramp grows with 3x+2y and is scaled so that (width, height) would give the whole range.
    // For the source at (33, 22) it is 28000·143/291 = 13759 after integer division; the largest
    // product, 28000·286, fits in 32 bits.
    const std::int32_t ramp = (style.tone_high - style.tone_low) * (x * 3 + y * 2) /
                              (style.width * 3 + style.height * 2);
    // The vivid test uses the bits from 4 up.
    const bool vivid = (h >> 4) % 6 == 0;
    for (int c = 0; c < 3; ++c) {
        // Each channel has its own hash seed, seed*4+1+c, so the three channels get independent
        // noise.
        const std::uint32_t n = Hash(std::uint32_t(x), std::uint32_t(y), style.seed * 4 + 1 + c);
        // A vivid channel takes any value in 0..kSampleFull. Otherwise the channel is tone_low +
        // ramp + cast + noise in -512..512; the sum is formed in 64 bits, so the unsigned noise
        // term stays signed.
        const std::int64_t value = vivid ? std::int64_t(n % (kSampleFull + 1))
                                         : std::int64_t(style.tone_low) + ramp + style.cast[c] + n % 1025 - 512;
        // Clamped so that the cast and noise cannot leave the sample's range.
        s.channel[c] = std::clamp<std::int64_t>(value, 0, kSampleFull);
    }
    return s;
}

// Premultiplied, rounded to the nearest step of the depth.
std::int64_t Premultiply(std::int64_t value, std::int64_t alpha, std::int64_t full) {
    // Rounds half up by adding full/2 before dividing. With alpha = full/2, value 1001 gives
    // (1001·full/2 + full/2)/full = 501.
    return (value * alpha + full / 2) / full;
}

template <typename Pixel>
Pixel Store(const Sample& s);

template <>
PF_Pixel8 Store<PF_Pixel8>(const Sample& s) {
    // Alpha is first rescaled to the 8-bit full scale. Each channel is then multiplied by that
    // 8-bit alpha and divided by kSampleFull, so colour reaches its 8-bit premultiplied value in a
    // single rounding.
    const std::int64_t alpha = Premultiply(kPixelFullScale<PF_Pixel8>, s.alpha, kSampleFull);
    return MakePixel<PF_Pixel8>(alpha, Premultiply(s.channel[0], alpha, kSampleFull),
                                Premultiply(s.channel[1], alpha, kSampleFull),
                                Premultiply(s.channel[2], alpha, kSampleFull));
}
template <>
PF_Pixel16 Store<PF_Pixel16>(const Sample& s) {
    // Already on the sample's scale, so alpha is stored as it is and only the colour is
    // premultiplied.
    return MakePixel<PF_Pixel16>(s.alpha, Premultiply(s.channel[0], s.alpha, kSampleFull),
                                 Premultiply(s.channel[1], s.alpha, kSampleFull),
                                 Premultiply(s.channel[2], s.alpha, kSampleFull));
}
template <>
PF_PixelFloat Store<PF_PixelFloat>(const Sample& s) {
    // Multiples of 1/32768: exact in float.
    constexpr float kFull = kSampleFull;
    // Derived from the 16-bit pixel, so each float value is that pixel's integer step divided by
    // the full scale.
    const PF_Pixel16 p = Store<PF_Pixel16>(s);
    return PF_PixelFloat{p.alpha / kFull, p.red / kFull, p.green / kFull, p.blue / kFull};
}

// Only 16-bit worlds get PF_WorldFlag_DEEP; 8-bit and float worlds carry no flag here.
template <typename Pixel>
constexpr PF_WorldFlags kWorldFlags = std::is_same_v<Pixel, PF_Pixel16> ? PF_WorldFlag_DEEP : 0;

template <typename Pixel>
TestImage<Pixel> MakeImage(const FrameStyle& style) {
    // Every pixel comes from SampleAt, so an image depends only on its style and pixel type.
    TestImage<Pixel> image(style.width, style.height, style.order, style.padding);
    image.Fill([&](A_long x, A_long y) { return Store<Pixel>(SampleAt(style, x, y)); });
    image.world()->world_flags = kWorldFlags<Pixel>;
    return image;
}

template <typename Pixel>
TestImage<Pixel> MakeOutput() {
    // Not filled: its size, origin and padding come from the constants above rather than a
    // FrameStyle.
    TestImage<Pixel> image(kOutputWidth, kOutputHeight, RowOrder::TopDown, kOutputPadding);
    image.world()->world_flags = kWorldFlags<Pixel>;
    return image;
}

std::string Label(const RenderCase& render_case) {
    // Gives, for example, "smart render 16-bit, amount 73".
    return std::string(render_case.path == RenderPath::Smart ? "smart render" : "older render") + " " +
           std::to_string(render_case.depth) + "-bit, amount " + std::to_string(render_case.amount);
}

// Renders the case on fresh frames; returns the line to print.
std::string RenderLine(EffectMainFn effect_main, const RenderCase& render_case) {
    std::string line = Label(render_case) + ":";
    // The generic lambda is instantiated for the pixel type that matches the case's depth.
    WithPixelOfDepth(render_case.depth, [&](auto pixel) {
        using Pixel = decltype(pixel);
        Frames<Pixel> frames = MakeFrames<Pixel>();
        StandInHost host;
        // The host and frames are fresh on each call, so rendering a case again starts from
        // identical records and pixels.
        RequireNoError(SendRender(effect_main, host, render_case, frames), Label(render_case));
        // Only the smart path reports rectangles from pre-render.
        if (render_case.path == RenderPath::Smart) {
            line += " result " + RectText(host.pre_render_output.result_rect) + " max " +
                    RectText(host.pre_render_output.max_result_rect) + ",";
        }
        // Only width·sizeof(Pixel) bytes of each row are hashed, printed as 16 hex digits.
        line += " output " + Hex(Digest(*frames.output.world(), sizeof(Pixel)), 16);
    });
    return line;
}

// Shared with the small-stack thread: the entry point goes in, and the rendered lines and any
// exception come back.
struct SmallStackWork {
    EffectMainFn effect_main;
    std::vector<std::string> lines;
    std::exception_ptr failure;
};

// Runs on the small stack: nothing may leave the thread but through `work`.
void RenderSmartCases(void* arg) {
    SmallStackWork& work = *static_cast<SmallStackWork*>(arg);
    // An exception is caught and stored rather than thrown out of the thread body, and
    // SendCommands rethrows it after the runner returns.
    try {
        for (const RenderCase& render_case : kRenderCases) {
            if (render_case.path == RenderPath::Smart) work.lines.push_back(RenderLine(work.effect_main, render_case));
        }
    } catch (...) {
        work.failure = std::current_exception();
    }
}

}  // namespace

void Require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

void RequireNoError(PF_Err err, const std::string& what) {
    // The message appends the error code, e.g. "global setup returned " followed by the number.
    Require(err == PF_Err_NONE, what + " returned " + std::to_string(err));
}

// {-6, -4, 74, 53}: the 80×57 output in layer coordinates, which contains the source's 0..67 by
// 0..45.
const PF_LRect kRequestedRect = {-kOutputOriginX, -kOutputOriginY, kOutputWidth - kOutputOriginX,
                                 kOutputHeight - kOutputOriginY};
const PF_LRect kSourceRect = {0, 0, kSourceStyle.width, kSourceStyle.height};

Registration RegisterModule(PluginDataEntryFn entry, std::ostream& out) {
    Registration r;
    RequireNoError(CallRegistration(entry, r, kStandInHostName), kPluginDataEntryName);
    // The registration callback must run exactly once.
    Require(r.calls == 1, "the registration callback ran " + std::to_string(r.calls) + " times");
    // The expected host data is the Registration's own address.
    Require(r.host_data == reinterpret_cast<PF_PluginDataPtr>(&r), "the host's pointer did not come back");
    // Every string goes through Printable, so a control character in a name cannot split the line.
    out << "registration: \"" << Printable(r.display_name) << "\" \"" << Printable(r.match_name) << "\" \""
        << Printable(r.category) << "\" \"" << Printable(r.entry_point_name) << "\" kind 0x" << Hex(A_u_long(r.kind), 8)
        << " api " << r.api_version << "." << r.api_subversion << " reserved " << r.reserved_info << " \""
        << Printable(r.support_address) << "\"\n";
    return r;
}

std::string CaseName(const RenderCase& render_case) {
    // Gives, for example, "SmartRender32" or "OlderRender8".
    return std::string(render_case.path == RenderPath::Smart ? "SmartRender" : "OlderRender") +
           std::to_string(render_case.depth);
}

template <typename Pixel>
Frames<Pixel> MakeFrames() {
    return Frames<Pixel>{MakeImage<Pixel>(kSourceStyle), MakeImage<Pixel>(kReferenceStyle), MakeOutput<Pixel>()};
}

template <typename Pixel>
void HandOver(StandInHost& host, const RenderCase& render_case, Frames<Pixel>& frames) {
    // Both render paths get the output origin through in_data.
    host.in_data.output_origin_x = kOutputOriginX;
    host.in_data.output_origin_y = kOutputOriginY;
    // The older render call.
    host.input_layer.u.ld = *frames.source.world();
    host.amount_value.u.sd.value = render_case.amount;
    host.reference_checkout = *frames.reference.world();
    // Smart rendering.
    host.pre_render_input.output_request.rect = kRequestedRect;
    host.pre_render_input.bitdepth = A_short(render_case.depth);
    // Both source rectangles cover exactly the 67×45 source.
    host.source_result_rect = kSourceRect;
    host.source_max_result_rect = kSourceRect;
    host.smart_render_input.output_request.rect = kRequestedRect;
    host.smart_render_input.bitdepth = A_short(render_case.depth);
    host.amount_checkout = render_case.amount;
    // Pointers, not copies: the smart path works on the frames' own world records.
    host.source_pixels = frames.source.world();
    host.reference_pixels = frames.reference.world();
    host.output_pixels = frames.output.world();
}

template <typename Pixel>
PF_Err SendRender(EffectMainFn effect_main, StandInHost& host, const RenderCase& render_case,
                  Frames<Pixel>& frames) {
    HandOver(host, render_case, frames);
    // The older path is a single PF_Cmd_RENDER with the output world as its output argument and no
    // extra record.
    if (render_case.path == RenderPath::Older) {
        return effect_main(PF_Cmd_RENDER, &host.in_data, &host.out_data, host.params, frames.output.world(),
                           nullptr);
    }
    // A nonzero error from pre-render is returned at once, and smart render is not sent.
    if (const PF_Err err = effect_main(PF_Cmd_SMART_PRE_RENDER, &host.in_data, &host.out_data, host.params,
                                       nullptr, &host.pre_render_extra)) {
        return err;
    }
    return effect_main(PF_Cmd_SMART_RENDER, &host.in_data, &host.out_data, host.params, nullptr,
                       &host.smart_render_extra);
}

// The templates are defined only in this file, so each pixel type's instantiation is emitted here
// for callers elsewhere.
#define INSTANTIATE_FOR(Pixel)                                                                        \
    template Frames<Pixel> MakeFrames<Pixel>();                                                       \
    template void HandOver<Pixel>(StandInHost&, const RenderCase&, Frames<Pixel>&);                 \
    template PF_Err SendRender<Pixel>(EffectMainFn, StandInHost&, const RenderCase&, Frames<Pixel>&);
INSTANTIATE_FOR(PF_Pixel8)
INSTANTIATE_FOR(PF_Pixel16)
INSTANTIATE_FOR(PF_PixelFloat)
#undef INSTANTIATE_FOR

std::uint64_t Digest(const PF_EffectWorld& image, std::size_t pixel_size) {
    // FNV-1a: start from the 64-bit offset basis, then xor in each byte and multiply by the 64-bit
    // FNV prime.
    std::uint64_t hash = 0xCBF29CE484222325u;
    for (A_long y = 0; y < image.height; ++y) {
        // Each row's start comes from rowbytes in 64-bit arithmetic, and only the pixel bytes are
        // hashed, so padding never affects the digest.
        const auto* row = static_cast<const unsigned char*>(image.data) + std::int64_t{image.rowbytes} * y;
        for (std::size_t i = 0; i < pixel_size * std::size_t(image.width); ++i) {
            hash = (hash ^ row[i]) * 0x100000001B3u;
        }
    }
    return hash;
}

void SendCommands(EffectMainFn effect_main, SmallStackRunner run_on_small_stack, std::ostream& out) {
    StandInHost host;
    RequireNoError(effect_main(PF_Cmd_ABOUT, &host.in_data, &host.out_data, host.params, nullptr, nullptr),
                   "about");
    out << "about: \"" << Printable(host.out_data.return_msg) << "\"\n";

    RequireNoError(
        effect_main(PF_Cmd_GLOBAL_SETUP, &host.in_data, &host.out_data, host.params, nullptr, nullptr),
        "global setup");
    out << "global setup: version 0x" << Hex(host.out_data.my_version, 8) << " flags 0x"
        << Hex(A_u_long(host.out_data.out_flags), 8) << " 0x" << Hex(A_u_long(host.out_data.out_flags2), 8)
        << "\n";

    RequireNoError(
        effect_main(PF_Cmd_PARAMS_SETUP, &host.in_data, &host.out_data, host.params, nullptr, nullptr),
        "parameter setup");
    // Exactly two AddParam callbacks are required, whatever num_params the module reports.
    Require(host.CountOf(HostCallback::AddParam) == 2,
            "parameter setup added " + std::to_string(host.CountOf(HostCallback::AddParam)) + " parameters");
    out << "parameter setup: " << host.out_data.num_params << " parameters";
    // Walks every call recorded by this host, which has served all three commands so far.
    for (const HostCall& call : host.calls()) {
        const PF_ParamDef& def = call.def;
        out << "; \"" << Printable(def.name) << "\" id " << def.uu.id << " type " << def.param_type;
        if (def.param_type == PF_Param_SLIDER) {
            out << " value " << def.u.sd.value << " default " << def.u.sd.dephault << " valid " << def.u.sd.valid_min
                << ".." << def.u.sd.valid_max << " slider " << def.u.sd.slider_min << ".." << def.u.sd.slider_max;
        }
    }
    out << "\n";

    // Kept so that the small-stack pass can be compared with this pass, line by line.
    std::vector<std::string> smart_lines;
    for (const RenderCase& render_case : kRenderCases) {
        const std::string line = RenderLine(effect_main, render_case);
        out << line << "\n";
        if (render_case.path == RenderPath::Smart) smart_lines.push_back(line);
    }

    // The routines keep their statistics in automatic storage: 512 KiB must do.
    SmallStackWork work{effect_main, {}, nullptr};
    // The runner returns only after the body has finished, so `work` on this stack stays valid
    // throughout.
    run_on_small_stack(RenderSmartCases, &work);
    if (work.failure) std::rethrow_exception(work.failure);
    for (std::size_t i = 0; i < work.lines.size(); ++i) {
        out << "on a 512 KiB stack, " << work.lines[i] << "\n";
        // Each small-stack line must equal the first pass's line for the same smart case, in the
        // same order, digest included.
        Require(i < smart_lines.size() && work.lines[i] == smart_lines[i],
                "on a 512 KiB stack the output differs: " + work.lines[i]);
    }
    // Checked after the loop so that a shorter small-stack list also fails.
    Require(work.lines.size() == smart_lines.size(), "on a 512 KiB stack not every depth was rendered");

    // The patterned-record checks run last, on fresh hosts of their own.
    CheckPatternedRecords(effect_main, out);
}
