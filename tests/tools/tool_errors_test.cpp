// Every way a render can fail: a clear message, a nonzero exit status, and
// no output file, partial or temporary, left behind.
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/scratch_directory.h"
#include "tests/tools/tool_under_test.h"
#include "tools/render_frame/image_io.h"

namespace {

using ::testing::HasSubstr;

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

void WriteImage(const std::string& path, SampleType type, AlphaForm alpha) {
    FileImage image;
    image.width = 3;
    image.height = 2;
    image.type = type;
    image.alpha = alpha;
    image.rgba.assign(6 * 4, type == SampleType::Float ? 1.0f : 255.0f);
    WriteImageFile(path, path, image);
}

std::string ReadText(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The inputs every case draws on, in a directory of their own.
class ToolErrors : public ::testing::Test {
protected:
    void SetUp() override {
        WriteImage(dir / "source.png", SampleType::UInt8, AlphaForm::Opaque);
        WriteImage(dir / "reference.png", SampleType::UInt8, AlphaForm::Straight);
        WriteImage(dir / "float.exr", SampleType::Float, AlphaForm::Premultiplied);
        WriteText(dir / "empty.ppm", "P6\n0 0\n255\n");
        WriteText(dir / "junk.png", "not an image");
        WriteText(dir / "notes.xyz", "not an image either");
        WriteText(dir / "module.so", "not a module");
        std::filesystem::create_directory(dir / "folder.png");
    }

    ScratchDirectory dir;
};

TEST_F(ToolErrors, EachBadInputIsNamedAndLeavesNoOutput) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;  // "{dir}" stands for the scratch directory
        std::vector<std::string> environment;
        int exit_code;
        std::vector<std::string> message;  // each part must appear
    };
    const std::string V = kVarnholtModule, F = kFaultyModule;
    const std::vector<std::string> frame = {"--source", "{dir}/source.png", "--reference", "{dir}/reference.png",
                                            "--output", "{dir}/out.png"};
    auto render = [&](const std::string& module, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--module", module};
        arguments.insert(arguments.end(), frame.begin(), frame.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    auto fault = [](const std::string& f) { return std::vector<std::string>{"FAULTY_MODULE_FAULT=" + f}; };
    const Case cases[] = {
        // Image files.
        {"missing source", {"--module", V, "--source", "{dir}/none.png", "--reference", "{dir}/reference.png",
                            "--output", "{dir}/out.png"}, {}, kFailed,
         {"cannot read the source image", "none.png", "no such file"}},
        {"reference is a directory", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                      "{dir}/folder.png", "--output", "{dir}/out.png"}, {}, kFailed,
         {"cannot read the reference image", "folder.png", "directory"}},
        {"source not an image", {"--module", V, "--source", "{dir}/junk.png", "--reference", "{dir}/reference.png",
                                 "--output", "{dir}/out.png"}, {}, kFailed,
         {"cannot read the source image", "junk.png", "Not a PNG file"}},
        {"reference in no known format", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                          "{dir}/notes.xyz", "--output", "{dir}/out.png"}, {}, kFailed,
         {"cannot read the reference image", "notes.xyz"}},
        {"source without pixels", {"--module", V, "--source", "{dir}/empty.ppm", "--reference",
                                   "{dir}/reference.png", "--output", "{dir}/out.png"}, {}, kFailed,
         {"empty.ppm", "has no pixels"}},
        // Modules.
        {"missing module", render("{dir}/none.so"), {}, kFailed, {"cannot load module", "none.so", "no such file"}},
        {"module that does not load", render("{dir}/module.so"), {}, kFailed, {"cannot load module", "module.so"}},
        {"module without the entries", render(kEntrylessModule), {}, kFailed,
         {"does not export PluginDataEntryFunction2"}},
        {"registered entry not exported", render(F), fault("missing-entry"), kFailed,
         {"registers the entry point 'MissingMain', which it does not export"}},
        {"registration fails", render(F), fault("register:6"), kFailed,
         {"PluginDataEntryFunction2 returned 6"}},
        {"global setup fails", render(F), fault("command:1:7"), kFailed,
         {"Faulty: PF_Cmd_GLOBAL_SETUP (1) returned error 7"}},
        {"parameter setup fails", render(F), fault("command:4:4"), kFailed,
         {"PF_Cmd_PARAMS_SETUP (4) returned error 4 (PF_Err_OUT_OF_MEMORY)"}},
        {"pre-render fails", render(F), fault("command:23:516"), kFailed,
         {"PF_Cmd_SMART_PRE_RENDER (23) returned error 516 (PF_Err_BAD_CALLBACK_PARAM)"}},
        {"smart render fails", render(F), fault("command:24:512"), kFailed,
         {"PF_Cmd_SMART_RENDER (24) returned error 512 (PF_Err_INTERNAL_STRUCT_DAMAGED)"}},
        {"older render fails", render(F, {"--path", "older"}), fault("command:11:9"), kFailed,
         {"PF_Cmd_RENDER (11) returned error 9"}},
        {"a check-out never checked in", render(F), fault("keep-checkout"), kFailed,
         {"Faulty left 1 parameter check-out(s) without a check-in"}},
        // Arguments.
        {"amount above 100", render(V, {"--amount", "101"}), {}, kBadArguments, {"--amount must be from 0 to 100"}},
        {"amount below 0", render(V, {"--amount", "-1"}), {}, kBadArguments, {"--amount must be from 0 to 100"}},
        {"amount not whole", render(V, {"--amount", "50.5"}), {}, kBadArguments, {"--amount must be a whole number"}},
        {"unknown depth", render(V, {"--depth", "24"}), {}, kBadArguments, {"--depth must be 8, 16 or 32"}},
        {"older path at 32 bits", render(V, {"--path", "older", "--depth", "32"}), {}, kBadArguments,
         {"--path older carries 8 or 16 bits"}},
        {"older path with a float source", {"--module", V, "--source", "{dir}/float.exr", "--reference",
                                            "{dir}/reference.png", "--output", "{dir}/out.png", "--path", "older"},
         {}, kBadArguments, {"--path older carries 8 or 16 bits", "--depth 8 or 16"}},
        {"unknown path", render(V, {"--path", "fast"}), {}, kBadArguments, {"--path must be smart or older"}},
        {"size without pixels", render(V, {"--size", "0,10"}), {}, kBadArguments, {"--size must be from 1"}},
        {"origin not a pair", render(V, {"--origin", "3"}), {}, kBadArguments, {"--origin must be two numbers"}},
        {"unknown argument", render(V, {"--strength", "3"}), {}, kBadArguments, {"unknown argument '--strength'"}},
        {"no reference", {"--module", V, "--source", "{dir}/source.png", "--output", "{dir}/out.png"}, {},
         kBadArguments, {"--reference is required"}},
        {"no module", {"--source", "{dir}/source.png", "--reference", "{dir}/reference.png", "--output",
                       "{dir}/out.png"}, {}, kBadArguments, {"--module is required"}},
        {"about with render arguments", {"--module", V, "--about", "--output", "{dir}/out.png"}, {}, kBadArguments,
         {"--about takes no render arguments"}},
        // The output.
        {"output format not written", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                       "{dir}/reference.png", "--output", "{dir}/out.jpg"}, {}, kBadArguments,
         {"out.jpg", "jpeg files are not written"}},
        {"output format too shallow", render(V, {"--depth", "32"}), {}, kBadArguments,
         {"out.png", "does not hold 32-bit float"}},
        {"output directory missing", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                      "{dir}/reference.png", "--output", "{dir}/none/out.png"}, {}, kFailed,
         {"cannot write", "no directory"}},
    };

    const std::set<std::string> inputs = dir.Names();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments;
        for (std::string a : c.arguments) {
            if (a.rfind("{dir}", 0) == 0) a = dir.path().string() + a.substr(5);
            arguments.push_back(a);
        }
        const ProcessResult result = RunTool(arguments, c.environment);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        for (const std::string& part : c.message) EXPECT_THAT(result.err, HasSubstr(part));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(dir.Names(), inputs) << "an output or a temporary file was left behind";
    }
}

// A file already under the output's name survives a failed render whole.
TEST_F(ToolErrors, AFailedRenderLeavesAnEarlierOutputUntouched) {
    WriteText(dir / "out.png", "an earlier render");
    const std::set<std::string> names = dir.Names();
    const ProcessResult result =
        RunTool({"--module", kFaultyModule, "--source", dir / "source.png", "--reference", dir / "reference.png",
                 "--output", dir / "out.png"},
                {"FAULTY_MODULE_FAULT=command:24:512"});
    EXPECT_EQ(result.exit_code, kFailed);
    EXPECT_EQ(ReadText(dir / "out.png"), "an earlier render");
    EXPECT_EQ(dir.Names(), names);
}

}  // namespace
