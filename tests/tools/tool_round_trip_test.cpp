// The tool's output file holds exactly the frame that the effect's routine
// renders when called directly on the same premultiplied pixels: the
// commands, callbacks, placement and conversions add nothing and lose
// nothing, at every depth and on both paths.
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>
#include <OpenImageIO/imageio.h>

#include "balance/balance_render.h"
#include "shell/effect_descriptor.h"
#include "tests/tools/scratch_directory.h"
#include "tests/tools/tool_under_test.h"
#include "tone/tone_render.h"
#include "tools/render_frame/image_io.h"
#include "tools/render_frame/premultiplied_conversion.h"
#include "tools/render_frame/render_choices.h"

namespace {

// One effect under test: a label for case names, its module for the tool, and the three per-depth
// routines that DirectRender calls without the tool to build the expected frame.
struct Effect {
    const char* name;
    const std::string* module;
    DepthRenderFn render_8bit, render_16bit, render_float;
};
const Effect kEffects[] = {
    {"Varnholt", &kVarnholtModule, RenderToneMatch8, RenderToneMatch16, RenderToneMatchFloat},
    {"Quenlor", &kQuenlorModule, RenderBalanceMatch8, RenderBalanceMatch16, RenderBalanceMatchFloat},
};

// One parameter of the round trip: effect, bit depth and render path.
struct RoundTripCase {
    const Effect* effect;
    BitDepth depth;
    RenderPath path;
};

// googletest prints the parameter with this in failure messages, for example "Varnholt, smart
// path, 16 bits".
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.effect->name << (c.path == RenderPath::Smart ? ", smart path, " : ", older path, ") << Bits(c.depth)
        << " bits";
}

// Builds the suffix of each test's name, for example "QuenlorOlder8"; each combination gives a
// distinct name made only of letters and digits.
std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    return std::string(info.param.effect->name) + (info.param.path == RenderPath::Smart ? "Smart" : "Older") +
           std::to_string(Bits(info.param.depth));
}

// Two effects times three smart-path depths plus two older-path depths gives 10 cases; float depth
// is paired with the smart path only.
std::vector<RoundTripCase> AllCases() {
    std::vector<RoundTripCase> cases;
    for (const Effect& effect : kEffects) {
        for (BitDepth depth : {BitDepth::Eight, BitDepth::Sixteen, BitDepth::Float}) {
            cases.push_back({&effect, depth, RenderPath::Smart});
            if (depth != BitDepth::Float) cases.push_back({&effect, depth, RenderPath::Older});
        }
    }
    return cases;
}

// Gradients with a cast, and an alpha that runs from transparent to opaque
// across the rows, so that premultiplication and its rounding matter.
FileImage Pattern(int width, int height, SampleType type, AlphaForm alpha, double warmth) {
    FileImage image;
    image.width = width;
    image.height = height;
    image.type = type;
    image.alpha = alpha;
    const double full = FullScale(type);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // u and v run from 0 at the first column or row to 1 at the last, so width and height
            // must each be at least 2.
            const double u = double(x) / (width - 1), v = double(y) / (height - 1);
            // With height 23, row 0 gives 1.6*0 - 0.1, clamped to alpha 0; row 15 gives about
            // 0.991; from row 16 on, alpha is 1.
            const double a = alpha == AlphaForm::Opaque ? 1.0 : std::min(1.0, std::max(0.0, 1.6 * v - 0.1));
            // warmth scales the horizontal cast: red rises and blue falls along u by that factor,
            // so warmth 0.2 gives a faint cast and 1.0 a strong one.
            double rgb[3] = {0.15 + 0.7 * u * warmth, 0.2 + 0.5 * v + 0.1 * std::sin(x * 0.9),
                             0.9 - 0.6 * u * warmth};
            for (double& c : rgb) {
                // Only for premultiplied files are the colour channels scaled by alpha, before
                // they are rounded to the integer scale.
                if (alpha == AlphaForm::Premultiplied) c *= a;
                // Float samples as they come; integer ones rounded to the scale.
                image.rgba.push_back(type == SampleType::Float ? float(c) : float(std::floor(c * full + 0.5)));
            }
            // Alpha is stored on the same scale as the colours.
            image.rgba.push_back(type == SampleType::Float ? float(a) : float(std::floor(a * full + 0.5)));
        }
    }
    return image;
}

// The abort callback placed in in_data; it always reports no error.
PF_Err NeverAbort(PF_ProgPtr) { return PF_Err_NONE; }

// The frame rendered by calling the routine itself, as a file holds it.
FileImage DirectRender(const Effect& effect, BitDepth depth, const std::string& source_path,
                       const std::string& reference_path, OutputOrigin origin, A_long width, A_long height,
                       double amount) {
    // The same files the tool read are converted to host images at the case's depth.
    HostImage source = ToHostImage(ReadImageFile(source_path, "source"), depth);
    HostImage reference = ToHostImage(ReadImageFile(reference_path, "reference"), depth);
    HostImage output(depth, width, height);
    // in_data is value-initialised, so every field the test does not set is zero.
    PF_InData in_data{};
    in_data.inter.abort = NeverAbort;
    in_data.output_origin_x = origin.x;
    in_data.output_origin_y = origin.y;
    const PF_EffectWorld source_world = source.World(), reference_world = reference.World();
    PF_EffectWorld output_world = output.World();
    const DepthRenderFn render = depth == BitDepth::Eight     ? effect.render_8bit
                                 : depth == BitDepth::Sixteen ? effect.render_16bit
                                                              : effect.render_float;
    // A failing routine is recorded as a test failure, but the frame is still returned and
    // compared.
    EXPECT_EQ(render(&in_data, &source_world, &reference_world, &output_world, amount), PF_Err_NONE);
    return ToFileImage(output);
}

// Exact comparison of the sample bytes, with no tolerance: a change of one rounding step fails the
// test.
bool SameSamples(const FileImage& a, const FileImage& b) {
    return a.width == b.width && a.height == b.height && a.type == b.type && a.alpha == b.alpha &&
           a.rgba.size() == b.rgba.size() &&
           std::memcmp(a.rgba.data(), b.rgba.data(), a.rgba.size() * sizeof(float)) == 0;
}

class ToolRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ToolRoundTrip, TheOutputFileIsTheRoutinesFrame) {
    const RoundTripCase& c = GetParam();
    ScratchDirectory dir;
    // Files of the depth's natural kind: straight PNG at 8 and 16 bits, the
    // reference opaque; premultiplied EXR at 32.
    const bool floats = c.depth == BitDepth::Float;
    const SampleType type = FileTypeFor(c.depth);
    // 8 bits use PNG, 16 bits TIFF and float EXR.
    const std::string extension = floats ? ".exr" : (c.depth == BitDepth::Sixteen ? ".tif" : ".png");
    const std::string source = dir / ("source" + extension), reference = dir / ("reference" + extension);
    const std::string output = dir / (floats ? "out.exr" : "out.png");
    // Source and reference differ in size (37×23 and 29×31) and in cast, so the output depends on
    // both; at integer depths the reference is opaque.
    WriteImageFile(source, source, Pattern(37, 23, type, floats ? AlphaForm::Premultiplied : AlphaForm::Straight, 0.2));
    WriteImageFile(reference, reference,
                   Pattern(29, 31, type, floats ? AlphaForm::Premultiplied : AlphaForm::Opaque, 1.0));

    // Placed with an offset into an output that reaches past the source.
    const OutputOrigin origin{-3, 4};
    // The arguments match DirectRender's below: amount 70 becomes 0.7, the origin (-3, 4), and the
    // 40×20 size.
    const ProcessResult result =
        RunTool({"--module", *c.effect->module, "--source", source, "--reference", reference, "--output", output,
                 "--amount", "70", "--depth", std::to_string(Bits(c.depth)), "--path",
                 c.path == RenderPath::Smart ? "smart" : "older", "--origin", "-3,4", "--size", "40,20"});
    // RunTool leaves standard error off a terminal, so a success must print nothing there.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");

    const FileImage expected = DirectRender(*c.effect, c.depth, source, reference, origin, 40, 20, 70 / 100.0);
    EXPECT_TRUE(SameSamples(ReadImageFile(output, "output"), expected));
    // The frame is not a mere copy, so the reference and the amount arrived.
    EXPECT_FALSE(SameSamples(DirectRender(*c.effect, c.depth, source, reference, origin, 40, 20, 0.0), expected));
}

INSTANTIATE_TEST_SUITE_P(EveryDepthAndPath, ToolRoundTrip, ::testing::ValuesIn(AllCases()), CaseName);

// Returns 0 when the file cannot be opened, so a missing output fails the channel check instead of
// dereferencing null.
int ChannelsOf(const std::string& path) {
    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path);
    return input ? input->spec().nchannels : 0;
}

// Renders an opaque 16×8 source twice: with no origin the file must have 3 channels; with origin
// (2, 0) it must have 4, with column 1 fully transparent and column 2 fully opaque at the 8-bit
// scale of 255.
TEST(ToolOutput, AnOpaqueSourceGivesAnOpaqueFileUnlessTheOutputReachesPastIt) {
    ScratchDirectory dir;
    const std::string source = dir / "source.png", reference = dir / "reference.png";
    WriteImageFile(source, source, Pattern(16, 8, SampleType::UInt8, AlphaForm::Opaque, 0.3));
    WriteImageFile(reference, reference, Pattern(9, 9, SampleType::UInt8, AlphaForm::Opaque, 1.0));
    // Arguments shared by both runs; each run appends its own output and options.
    const std::vector<std::string> frame = {"--module", kQuenlorModule, "--source", source, "--reference", reference};

    std::vector<std::string> covered = frame;
    covered.insert(covered.end(), {"--output", dir / "covered.png"});
    ASSERT_EQ(RunTool(covered).exit_code, 0);
    EXPECT_EQ(ChannelsOf(dir / "covered.png"), 3);

    std::vector<std::string> shifted = frame;
    shifted.insert(shifted.end(), {"--output", dir / "shifted.png", "--origin", "2,0"});
    ASSERT_EQ(RunTool(shifted).exit_code, 0);
    EXPECT_EQ(ChannelsOf(dir / "shifted.png"), 4);
    const FileImage image = ReadImageFile(dir / "shifted.png", "output");
    EXPECT_EQ(image.Pixel(1, 0)[3], 0.0f);
    EXPECT_EQ(image.Pixel(2, 0)[3], 255.0f);
}

}  // namespace
