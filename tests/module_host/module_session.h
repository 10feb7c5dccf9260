// What a host does with an effect module, shared by the stand-in hosts of
// both builds and by the native module tests: registration, about, setup and
// every render path on generated frames. Both hosts send the same commands on
// the same frames and print the same lines, so their outputs can be compared
// byte for byte.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "host/host_api.h"
#include "host/module_entries.h"
#include "host/render_path.h"
#include "tests/support/stand_in_host.h"
#include "tests/support/test_image.h"
#include "tools/host_side/registration_record.h"

// The name under which the stand-in hosts register modules.
constexpr const char kStandInHostName[] = "Stand-in host";

// A host's checks end the session: std::runtime_error(what) unless the
// condition holds, or unless the command returned no error.
void Require(bool condition, const std::string& what);
void RequireNoError(PF_Err err, const std::string& what);

// Registers as a host does and prints what the module handed over. Throws
// std::runtime_error unless the callback ran once and its result came back.
Registration RegisterModule(PluginDataEntryFn entry, std::ostream& out);

// One rendered frame: the older render call takes a deep output at 16 bits.
struct RenderCase {
    RenderPath path;
    int depth;
    A_long amount;
};
inline constexpr RenderCase kRenderCases[] = {
    {RenderPath::Smart, 8, 73}, {RenderPath::Smart, 16, 73}, {RenderPath::Smart, 32, 73},
    {RenderPath::Older, 8, 41}, {RenderPath::Older, 16, 41},
};
// "SmartRender8", "OlderRender16": usable as a test name.
std::string CaseName(const RenderCase& render_case);

// The generated images of one depth. The source has partly and fully
// transparent pixels, the reference another size and bottom-up rows, the
// output is larger than the source, with padded rows.
template <typename Pixel>
struct Frames {
    TestImage<Pixel> source;
    TestImage<Pixel> reference;
    TestImage<Pixel> output;
};
template <typename Pixel>
Frames<Pixel> MakeFrames();

// The host's request at smart pre-render (the output's area in layer
// coordinates) and what pre-render reports for it.
extern const PF_LRect kRequestedRect;
extern const PF_LRect kSourceRect;

// Readies the stand-in host to hand the frames over for the case: the
// parameter values and check-outs, the output origin, the bit depth.
template <typename Pixel>
void HandOver(StandInHost& host, const RenderCase& render_case, Frames<Pixel>& frames);

// Sends the case's commands through the entry: smart pre-render then smart
// render, or the older render call. Returns the first error.
template <typename Pixel>
PF_Err SendRender(EffectMainFn effect_main, StandInHost& host, const RenderCase& render_case,
                  Frames<Pixel>& frames);

// Calls `f` with a value of the pixel type of `depth` (8, 16 or 32).
template <typename F>
void WithPixelOfDepth(int depth, F&& f) {
    switch (depth) {
        case 8: f(PF_Pixel8{}); break;
        case 16: f(PF_Pixel16{}); break;
        default: f(PF_PixelFloat{}); break;
    }
}

// FNV-1a 64 over the bytes of every row of the image, padding excluded.
std::uint64_t Digest(const PF_EffectWorld& image, std::size_t pixel_size);

// Runs `body(arg)` on a thread whose stack is 512 KiB, and waits for it.
using SmallStackRunner = void (*)(void (*body)(void*), void* arg);
constexpr std::size_t kSmallStackBytes = 512 * 1024;

// About, global setup, parameter setup, then every render case, one line
// each with the output's digest; then the smart render cases once more on a
// small stack; then every command once more with patterned records. Throws
// std::runtime_error at the first failure.
void SendCommands(EffectMainFn effect_main, SmallStackRunner run_on_small_stack, std::ostream& out);
