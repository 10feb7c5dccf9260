// A real photograph matched to another through the tool, at every depth:
// what each effect sets out to match comes at least halfway to the
// reference's. Varnholt matches tones, so the luma percentiles it anchors
// on (5th, median, 95th); Quenlor matches colour balance, so each channel's
// mean, and with them the median luma. (Varnholt keeps the source's chroma,
// scaled with its luma, so its channel means need not follow: on this pair
// its red mean falls with the cat's luma while the reference's is higher.)
// The photographs ship in Debian's python3-skimage, chelsea.png and
// coffee.png, both CC0; scripts/test.sh installs the package.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/tools/scratch_directory.h"
#include "tests/tools/tool_under_test.h"
#include "tools/render_frame/image_io.h"

namespace {

const std::string kSource = std::string(SKIMAGE_DATA_DIR) + "/chelsea.png";
const std::string kReference = std::string(SKIMAGE_DATA_DIR) + "/coffee.png";

struct Look {
    double luma_5th, luma_median, luma_95th;
    double red_mean, green_mean, blue_mean;
};

// Of an opaque image, on the 0..1 scale: Rec. 709 luma of its coded values.
Look LookOf(const FileImage& image) {
    const double full = FullScale(image.type);
    std::vector<double> luma;
    double sums[3] = {};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const double r = image.rgba[i] / full, g = image.rgba[i + 1] / full, b = image.rgba[i + 2] / full;
        luma.push_back(0.2126 * r + 0.7152 * g + 0.0722 * b);
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
    }
    std::sort(luma.begin(), luma.end());
    const double n = double(luma.size());
    auto percentile = [&](double p) { return luma[std::size_t(p * (n - 1))]; };
    return {percentile(0.05), percentile(0.5), percentile(0.95), sums[0] / n, sums[1] / n, sums[2] / n};
}

struct Measure {
    const char* name;
    double Look::*value;
};
const Measure kLumaPercentiles[] = {
    {"5th percentile of luma", &Look::luma_5th},
    {"median luma", &Look::luma_median},
    {"95th percentile of luma", &Look::luma_95th},
};
const Measure kBalance[] = {
    {"red mean", &Look::red_mean},
    {"green mean", &Look::green_mean},
    {"blue mean", &Look::blue_mean},
    {"median luma", &Look::luma_median},
};

struct PhotoCase {
    const char* effect;
    const std::string* module;
    int depth;
    const Measure* measures;
    std::size_t measure_count;
};

void PrintTo(const PhotoCase& c, std::ostream* os) { *os << c.effect << " at " << c.depth << " bits"; }

class PhotoPair : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(PhotoPair, WhatTheEffectMatchesComesAtLeastHalfwayToTheReference) {
    ASSERT_TRUE(std::filesystem::exists(kSource) && std::filesystem::exists(kReference))
        << "the photographs of python3-skimage are missing: run scripts/test.sh, which installs it";
    const PhotoCase& c = GetParam();
    ScratchDirectory dir;
    const std::string output = dir / (c.depth == 32 ? "out.exr" : "out.png");
    const ProcessResult result = RunTool({"--module", *c.module, "--source", kSource, "--reference", kReference,
                                          "--output", output, "--depth", std::to_string(c.depth)});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const Look source = LookOf(ReadImageFile(kSource, "source"));
    const Look reference = LookOf(ReadImageFile(kReference, "reference"));
    const Look out = LookOf(ReadImageFile(output, "output"));
    for (std::size_t i = 0; i < c.measure_count; ++i) {
        const Measure& m = c.measures[i];
        const double before = std::abs(source.*m.value - reference.*m.value);
        const double after = std::abs(out.*m.value - reference.*m.value);
        EXPECT_LT(after, 0.5 * before) << m.name << ": source " << source.*m.value << ", output " << out.*m.value
                                       << ", reference " << reference.*m.value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDepth, PhotoPair,
    ::testing::Values(PhotoCase{"Varnholt", &kVarnholtModule, 8, kLumaPercentiles, std::size(kLumaPercentiles)},
                      PhotoCase{"Varnholt", &kVarnholtModule, 16, kLumaPercentiles, std::size(kLumaPercentiles)},
                      PhotoCase{"Varnholt", &kVarnholtModule, 32, kLumaPercentiles, std::size(kLumaPercentiles)},
                      PhotoCase{"Quenlor", &kQuenlorModule, 8, kBalance, std::size(kBalance)},
                      PhotoCase{"Quenlor", &kQuenlorModule, 16, kBalance, std::size(kBalance)},
                      PhotoCase{"Quenlor", &kQuenlorModule, 32, kBalance, std::size(kBalance)}),
    [](const ::testing::TestParamInfo<PhotoCase>& info) {
        return std::string(info.param.effect) + std::to_string(info.param.depth);
    });

// Renders the sample pair through `module` into `output` with `options`.
void RenderSamplePair(const std::string& module, const std::string& output, std::vector<std::string> options) {
    std::vector<std::string> arguments = {"--module", module, "--source", kSampleSource, "--reference",
                                          kSampleReference, "--output", output};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult result = RunTool(arguments);
    ASSERT_EQ(result.exit_code, 0) << result.err;
}

// Float output is written as the effect leaves it: on ordinary photographs
// some colours fall below 0 and some rise above 1.
TEST(SamplePair, FloatOutputIsNotClamped) {
    for (const std::string* module : {&kVarnholtModule, &kQuenlorModule}) {
        SCOPED_TRACE(*module);
        ScratchDirectory dir;
        ASSERT_NO_FATAL_FAILURE(RenderSamplePair(*module, dir / "out.exr", {"--depth", "32"}));
        const FileImage out = ReadImageFile(dir / "out.exr", "output");
        bool below = false, above = false;
        for (std::size_t i = 0; i < out.rgba.size(); ++i) {
            if (i % 4 == 3) continue;  // alpha
            below = below || out.rgba[i] < 0.0f;
            above = above || out.rgba[i] > 1.0f;
        }
        EXPECT_TRUE(below);
        EXPECT_TRUE(above);
    }
}

// Amount 0 gives the source back, sample for sample.
TEST(SamplePair, AmountZeroGivesTheSourceBack) {
    for (const std::string* module : {&kVarnholtModule, &kQuenlorModule}) {
        SCOPED_TRACE(*module);
        ScratchDirectory dir;
        ASSERT_NO_FATAL_FAILURE(RenderSamplePair(*module, dir / "out.png", {"--amount", "0"}));
        EXPECT_EQ(ReadImageFile(dir / "out.png", "output").rgba, ReadImageFile(kSampleSource, "source").rgba);
    }
}

}  // namespace
