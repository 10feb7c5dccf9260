#include "tools/render_frame/render_job.h"

#include <stdexcept>

#include "tools/render_frame/effect_session.h"
#include "tools/render_frame/frame_host.h"
#include "tools/render_frame/host_image.h"
#include "tools/render_frame/image_io.h"
#include "tools/render_frame/pending_output.h"
#include "tools/render_frame/premultiplied_conversion.h"
#include "tools/render_frame/render_commands.h"

namespace {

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
    auto require = [&](bool declared, const char* flag, const std::string& need) {
        if (!declared) throw std::runtime_error(effect + " does not declare " + flag + ", which " + need + " needs");
    };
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
    bool layer = false, slider = false;
    for (const PF_ParamDef& p : params) {
        layer = layer || p.param_type == PF_Param_LAYER;
        slider = slider || p.param_type == PF_Param_SLIDER;
    }
    if (!layer) throw std::runtime_error(effect + " adds no layer parameter to take the reference");
    if (!slider) throw std::runtime_error(effect + " adds no slider to take the amount");
}

}  // namespace

void RenderImageFiles(const ToolOptions& options) {
    // Everything that can be checked before the work is checked first.
    CheckOutputDirectory(options.output_path);
    const FileImage source_file = ReadImageFile(options.source_path, "source image");
    const FileImage reference_file = ReadImageFile(options.reference_path, "reference image");
    const BitDepth depth = options.depth.value_or(DepthOf(source_file.type));
    if (options.path == RenderPath::Older && depth == BitDepth::Float) {
        throw std::invalid_argument("--path older carries 8 or 16 bits, and the source file holds float "
                                    "samples: name --depth 8 or 16");
    }
    CheckWritableAs(options.output_path, FileTypeFor(depth));

    EffectSession session(options.module_path);
    const std::string& effect = session.registration().display_name;
    ExpectCapabilities(session.GlobalSetup(), effect, options.path, depth);
    const std::vector<PF_ParamDef> params = session.ParamsSetup();
    ExpectReferenceAndAmount(params, effect);

    HostImage source = ToHostImage(source_file, depth);
    HostImage reference = ToHostImage(reference_file, depth);
    const OutputSize size = options.size.value_or(OutputSize{source.width(), source.height()});
    HostImage output(depth, size.width, size.height);
    FrameHost host(source, reference, output, options.amount, options.origin, params);
    RenderThroughEffect(session, host, options.path, depth);
    session.GlobalSetdown();

    FileImage result = ToFileImage(output);
    // An opaque source gives an opaque file, unless the output reaches past
    // the source into transparent black.
    if (source_file.alpha == AlphaForm::Opaque && EveryPixelOpaque(result)) result.alpha = AlphaForm::Opaque;
    PendingOutput pending(options.output_path);
    WriteImageFile(pending.temporary_path(), options.output_path, result);
    pending.Commit();
}
