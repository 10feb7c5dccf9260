/*
 * Runs one render in a fixed order. Names, headers, depth, writability and memory are all checked
 * before the effect is loaded. The effect's declared flags and parameter kinds are checked before
 * anything is read. Interrupt cleanup and the pending output are in place before the reading,
 * rendering and writing stages, and each of those stages is announced on the progress line. The
 * pending output is committed only at the end.
 */
#include "tools/render_frame/render_job.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "tools/render_frame/effect_session.h"
#include "tools/render_frame/frame_host.h"
#include "tools/render_frame/frame_limits.h"
#include "tools/render_frame/host_image.h"
#include "tools/render_frame/host_image_files.h"
#include "tools/render_frame/image_io.h"
#include "tools/render_frame/input_protection.h"
#include "tools/render_frame/interrupt_cleanup.h"
#include "tools/render_frame/pending_output.h"
#include "tools/render_frame/progress_display.h"
#include "tools/render_frame/premultiplied_conversion.h"
#include "tools/render_frame/render_commands.h"

namespace {

// Each SampleType maps to the depth that holds it without loss. The return after the switch is
// reached only by a value outside the enumeration.
BitDepth DepthOf(SampleType type) {
    switch (type) {
        case SampleType::UInt8: return BitDepth::Eight;
        case SampleType::UInt16: return BitDepth::Sixteen;
        case SampleType::Float: return BitDepth::Float;
    }
    return BitDepth::Float;
}

// The host offers only what the effect declared at global setup.
void ExpectCapabilities(const GlobalSetupReport& setup, const std::string& effect, RenderPath path,
                        BitDepth depth) {
    // A missing flag throws a message that names the effect, the flag and the option that needs
    // it.
    auto require = [&](bool declared, const char* flag, const std::string& need) {
        if (!declared) throw std::runtime_error(effect + " does not declare " + flag + ", which " + need + " needs");
    };
    // An 8-bit render on the older path asks for no flag, so it passes whatever was declared.
    if (path == RenderPath::Smart) {
        require(setup.out_flags2 & PF_OutFlag2_SUPPORTS_SMART_RENDER, "PF_OutFlag2_SUPPORTS_SMART_RENDER",
                "--path smart");
    }
    if (depth == BitDepth::Sixteen) {
        require(setup.out_flags & PF_OutFlag_DEEP_COLOR_AWARE, "PF_OutFlag_DEEP_COLOR_AWARE", "--depth 16");
    }
    if (depth == BitDepth::Float) {
        require(setup.out_flags2 & PF_OutFlag2_FLOAT_COLOR_AWARE, "PF_OutFlag2_FLOAT_COLOR_AWARE", "--depth 32");
    }
}

// The reference and the amount need a parameter to go to.
void ExpectReferenceAndAmount(const std::vector<PF_ParamDef>& params, const std::string& effect) {
    // The loop records only whether at least one layer and one slider exist, not how many there
    // are or where they sit.
    bool layer = false, slider = false;
    for (const PF_ParamDef& p : params) {
        layer = layer || p.param_type == PF_Param_LAYER;
        slider = slider || p.param_type == PF_Param_SLIDER;
    }
    if (!layer) throw std::runtime_error(effect + " adds no layer parameter to take the reference");
    if (!slider) throw std::runtime_error(effect + " adds no slider to take the amount");
}

// A test's way to interrupt a write: RENDER_FRAME_TEST_SIGNAL_WHILE_WRITING
// names INT, TERM or HUP, and the tool sends itself that signal once the
// first row of the output is written.
int SignalWhileWriting() {
    const char* name = std::getenv("RENDER_FRAME_TEST_SIGNAL_WHILE_WRITING");
    if (name == nullptr) return 0;
    const std::string signal(name);
    // Any name other than these three gives 0, and 0 is never raised.
    return signal == "INT" ? SIGINT : signal == "TERM" ? SIGTERM : signal == "HUP" ? SIGHUP : 0;
}

}  // namespace

void RenderImageFiles(const ToolOptions& options) {
    // Everything that can be checked before the work is checked first, and
    // nothing is read before the output is known not to be an input.
    RefuseOutputOverInputs(options.output_path,
                           {{"--source", options.source_path}, {"--reference", options.reference_path}});
    CheckOutputDirectory(options.output_path);
    RefuseProtectedOutput(options.output_path);
    ImageFileReader source_file(options.source_path, "source image");
    ImageFileReader reference_file(options.reference_path, "reference image");
    for (const ImageFileReader* file : {&source_file, &reference_file}) {
        CheckImageSize(file->path(), file->role(), file->width(), file->height());
    }
    // Without --depth, the depth follows the source's sample type. A float source therefore
    // reaches the older-path refusal just as an explicit --depth 32 does.
    const BitDepth depth = options.depth.value_or(DepthOf(source_file.type()));
    if (options.path == RenderPath::Older && depth == BitDepth::Float) {
        throw std::invalid_argument("--path older carries 8 or 16 bits, and the source file holds float "
                                    "samples: name --depth 8 or 16");
    }
    // Runs before the module is loaded, so an output format that cannot hold the depth fails
    // before any work is done.
    CheckWritableAs(options.output_path, FileTypeFor(depth));
    // Without --size, the output takes the source's dimensions.
    const OutputSize size = options.size.value_or(OutputSize{source_file.width(), source_file.height()});
    CheckFramesFitMemory(depth, {source_file.width(), source_file.height()},
                         {reference_file.width(), reference_file.height()}, {size.width, size.height});

    EffectSession session(options.module_path);
    const std::string& effect = session.registration().display_name;
    ExpectCapabilities(session.GlobalSetup(), effect, options.path, depth);
    const std::vector<PF_ParamDef> params = session.ParamsSetup();
    ExpectReferenceAndAmount(params, effect);

    // Installed only after every check and the effect's setup, just before the pending output is
    // created, so that reading, rendering and writing all run with it in place.
    InstallInterruptCleanup();
    PendingOutput pending(options.output_path);
    ProgressDisplay& progress = ProgressDisplay::OnStandardError();
    // Both reads share this callback, and each reports rows against the stage started just before
    // it.
    auto show_rows = [&](long rows) { progress.Rows(rows); };

    progress.Stage("reading the source image", source_file.height());
    HostImage source = ReadHostImage(source_file, depth, show_rows);
    progress.Stage("reading the reference image", reference_file.height());
    HostImage reference = ReadHostImage(reference_file, depth, show_rows);
    HostImage output(depth, size.width, size.height);

    FrameHost host(source, reference, output, options.amount, options.origin, params);
    // The effects poll abort on every 32nd row of each of their passes.
    constexpr long kRowsPerPoll = 32;
    long polls = 0;
    // The stage total is 0, so the line shows "about N rows". Each poll adds 32, so the fifth poll
    // shows 160. The count runs across all passes and can exceed the image height.
    host.on_abort_poll = [&] { progress.Rows(++polls * kRowsPerPoll); };
    progress.Stage("rendering", 0);
    RenderThroughEffect(session, host, options.path, depth);
    session.GlobalSetdown();

    // An opaque source gives an opaque file, unless the output reaches past
    // the source into transparent black.
    const bool opaque = source_file.alpha() == AlphaForm::Opaque && EveryPixelOpaque(output);
    const int signal_while_writing = SignalWhileWriting();
    progress.Stage("writing", output.height());
    WriteHostImage(output, opaque, pending.temporary_path(), options.output_path, [&](long rows) {
        progress.Rows(rows);
        // Raised once the first row is in the temporary file, so a test can check that an
        // interrupt during writing leaves no output behind.
        if (rows == 1 && signal_while_writing != 0) std::raise(signal_while_writing);
    });
    // Cleared before the commit, so any message that follows starts on a clean line.
    progress.Clear();
    // Checked again after the long render and write, just before the temporary file becomes the
    // output.
    RefuseProtectedOutput(options.output_path);
    pending.Commit();
}
