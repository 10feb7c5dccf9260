/*
 * Turns the tool's argument list into a ToolOptions record and rejects bad or conflicting
 * arguments by throwing std::invalid_argument. ParseCommandLine walks the arguments once and hands
 * each option's value to the small parsers in the anonymous namespace, which check syntax and
 * range. Only after the walk does it pick the mode and check which options go with that mode.
 * UsageText supplies the help text for these options.
 */
#include "tools/render_frame/command_line.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "tools/render_frame/frame_limits.h"

namespace {

// The range of --amount, inclusive at both ends; 100 equals the default in ToolOptions.
constexpr A_long kAmountMin = 0;
constexpr A_long kAmountMax = 100;

// Builds the exception rather than throwing it, so each caller writes throw Bad(...).
std::invalid_argument Bad(const std::string& problem) { return std::invalid_argument(problem); }

// A whole number in [min, max], all of `text` and nothing else.
A_long ParseInteger(std::string_view text, A_long min, A_long max, const std::string& what) {
    A_long value = 0;
    const char* const end = text.data() + text.size();
    // from_chars accepts a leading minus but no plus sign or spaces, so '+5' and ' 5' fail as
    // invalid_argument. On overflow it leaves value untouched and reports result_out_of_range.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // An out-of-range number still consumes all its digits, so it passes this syntax check and is
    // caught by the range check below. '12a' stops at 'a' and fails here.
    if (text.empty() || error == std::errc::invalid_argument || stop != end) {
        throw Bad(what + " must be a whole number, not '" + std::string(text) + "'");
    }
    if (error == std::errc::result_out_of_range || value < min || value > max) {
        throw Bad(what + " must be from " + std::to_string(min) + " to " + std::to_string(max) + ", not " +
                  std::string(text));
    }
    return value;
}

// "X,Y" as two whole numbers in [min, max].
std::pair<A_long, A_long> ParsePair(std::string_view text, A_long min, A_long max, const std::string& what) {
    // Only the first comma splits: '1,2,3' leaves '2,3' as the second number, which then fails as
    // not whole.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        throw Bad(what + " must be two numbers as A,B, not '" + std::string(text) + "'");
    }
    return {ParseInteger(text.substr(0, comma), min, max, what), ParseInteger(text.substr(comma + 1), min, max, what)};
}

BitDepth ParseDepth(std::string_view text) {
    if (text == "8") return BitDepth::Eight;
    if (text == "16") return BitDepth::Sixteen;
    // 32 selects float samples, not a 32-bit integer.
    if (text == "32") return BitDepth::Float;
    throw Bad("--depth must be 8, 16 or 32, not '" + std::string(text) + "'");
}

RenderPath ParsePath(std::string_view text) {
    if (text == "smart") return RenderPath::Smart;
    if (text == "older") return RenderPath::Older;
    throw Bad("--path must be smart or older, not '" + std::string(text) + "'");
}

}  // namespace

ToolOptions ParseCommandLine(int argc, const char* const argv[]) {
    ToolOptions options;
    bool about = false, info = false, help = false;
    bool amount_given = false, origin_given = false, path_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string value;
        bool has_value = false;
        // Only long options split at '=': '--amount=50' becomes arg '--amount' with value '50',
        // while '-h=1' stays whole and is reported as unknown.
        if (const std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
            has_value = true;
        }
        // Returns the inline value or consumes the next argument, advancing i so the loop never
        // reads that value as an option. A valued option given last, such as a trailing
        // '--source', throws.
        auto take = [&]() -> std::string {
            if (has_value) return value;
            if (i + 1 >= argc) throw Bad(std::string(arg) + " needs a value");
            return argv[++i];
        };
        // Flags refuse an inline value such as '--about=yes'. Repeating a flag only sets it again.
        auto flag = [&](bool& set) {
            if (has_value) throw Bad(std::string(arg) + " takes no value");
            set = true;
        };

        if (arg == "--module") {
            // Each option assigns, so when an option is repeated the last occurrence wins.
            options.module_path = take();
        } else if (arg == "--windows-module") {
            options.windows_module_path = take();
        } else if (arg == "--source") {
            options.source_path = take();
        } else if (arg == "--reference") {
            options.reference_path = take();
        } else if (arg == "--output") {
            options.output_path = take();
        } else if (arg == "--amount") {
            options.amount = ParseInteger(take(), kAmountMin, kAmountMax, "--amount");
            // amount always holds a value, so only this flag tells a given '--amount 100' from
            // none for the render-argument check below.
            amount_given = true;
        } else if (arg == "--depth") {
            options.depth = ParseDepth(take());
        } else if (arg == "--path") {
            options.path = ParsePath(take());
            path_given = true;
        } else if (arg == "--origin") {
            // The origin may be negative, down to -kLargestSide, while --size below needs at least
            // 1 pixel each way.
            const auto [x, y] = ParsePair(take(), -kLargestSide, kLargestSide, "--origin");
            options.origin = {x, y};
            origin_given = true;
        } else if (arg == "--size") {
            const auto [width, height] = ParsePair(take(), 1, kLargestSide, "--size");
            options.size = OutputSize{width, height};
        } else if (arg == "--about") {
            flag(about);
        } else if (arg == "--info") {
            flag(info);
        } else if (arg == "--help" || arg == "-h") {
            flag(help);
        } else {
            // argv[i] shows the argument as typed, including any '=value' part.
            throw Bad("unknown argument '" + std::string(argv[i]) + "'");
        }
    }

    // Help is returned before every other check, so '--help' works even without --module.
    if (help) {
        options.mode = ToolMode::Help;
        return options;
    }
    if (about && info) throw Bad("--about and --info cannot be combined");
    options.mode = about ? ToolMode::About : info ? ToolMode::Info : ToolMode::Render;
    if (options.module_path.empty()) throw Bad("--module is required");

    // depth and size are optionals that are true only when given. path and amount need their flags
    // because their defaults are real values.
    const bool render_arguments = !options.source_path.empty() || !options.reference_path.empty() ||
                                  !options.output_path.empty() || amount_given || options.depth || path_given ||
                                  origin_given || options.size;
    if (options.mode != ToolMode::Render && render_arguments) {
        // Reaching here means exactly one of about and info is set, so the ternary names the one
        // that was given.
        throw Bad(std::string(about ? "--about" : "--info") + " takes no render arguments");
    }
    if (options.mode != ToolMode::Info && !options.windows_module_path.empty()) {
        throw Bad("--windows-module belongs with --info");
    }
    if (options.mode == ToolMode::Render) {
        if (options.source_path.empty()) throw Bad("--source is required");
        if (options.reference_path.empty()) throw Bad("--reference is required");
        if (options.output_path.empty()) throw Bad("--output is required");
        // An omitted depth is empty and passes here, whatever depth the source file has.
        if (options.path == RenderPath::Older && options.depth == BitDepth::Float) {
            throw Bad("--path older carries 8 or 16 bits, not --depth 32");
        }
    }
    return options;
}

const char* UsageText() {
    // A raw string literal, so the returned pointer stays valid for the whole program.
    return R"(Usage:
  render_frame --module MODULE --source FILE --reference FILE --output FILE [options]
  render_frame --module MODULE --about
  render_frame --module MODULE --info [--windows-module FILE.aex]

Renders one frame through an effect module, as the host would, from image files.

  --module MODULE        the native build of an effect (build/native/plugins/Name.so)
  --source FILE          the layer the effect is applied to
  --reference FILE       the Reference Layer
  --output FILE          .png (8 or 16 bits), .tif (8, 16 or 32) or .exr (32)
  --amount N             Amount, 0 to 100 (default 100)
  --depth 8|16|32        bits per channel of the render (default: the source file's)
  --path smart|older     smart pre-render and smart render (default), or the older render call (8 or 16 bits)
  --origin X,Y           where the source's pixel (0,0) lies in the output (default 0,0)
  --size W,H             the output's size (default: the source's)
  --about                print the effect's about text
  --info                 print what registration, global and parameter setup and the PiPL resource say
  --windows-module FILE  the Windows build whose PiPL --info reads (default: build/windows/plugins/Name.aex)

Exit status: 0 on success, 1 when the render or a file fails, 2 for bad arguments.
)";
}
