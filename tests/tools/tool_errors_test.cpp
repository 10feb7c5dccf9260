// Every way a render can fail: a clear message of one line, a nonzero exit
// status, no output file, partial or temporary, left behind, and every
// input as it was.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/scratch_directory.h"
#include "tests/tools/tool_under_test.h"
#include "tools/render_frame/image_io.h"

namespace {

using ::testing::HasSubstr;

// The status for a render that failed while running, as opposed to a bad command line.
constexpr int kFailed = 1;
// The status for arguments refused before anything is read or loaded.
constexpr int kBadArguments = 2;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

void WriteImage(const std::string& path, SampleType type, AlphaForm alpha) {
    FileImage image;
    image.width = 3;
    image.height = 2;
    image.type = type;
    image.alpha = alpha;
    // 3×2 pixels with four samples each, all at full value: 1.0 for float, 255 for integers.
    image.rgba.assign(6 * 4, type == SampleType::Float ? 1.0f : 255.0f);
    WriteImageFile(path, path, image);
}

std::string ReadText(const std::string& path) {
    std::ostringstream text;
    // Reads the whole file as bytes, so images and text compare exactly.
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// A PNG of noise, big enough that its pixel data spans many blocks.
void WriteNoisePng(const std::string& path) {
    FileImage image;
    image.width = 256;
    image.height = 128;
    image.type = SampleType::UInt8;
    // A fixed seed gives the same noise on every run.
    std::uint32_t state = 12345;
    for (int i = 0; i < image.width * image.height * 4; ++i) {
        // A linear congruential step; unsigned overflow wraps modulo 2^32, and the top 8 bits
        // become a sample from 0 to 255.
        state = state * 1664525u + 1013904223u;
        image.rgba.push_back(float(state >> 24));
    }
    WriteImageFile(path, path, image);
}

// The PNG chunks' checksum (CRC-32, as zlib computes it).
std::uint32_t Crc32(const std::string& bytes) {
    // Bitwise CRC-32, one bit at a time. `0u - (crc & 1u)` is all ones when the low bit is set and
    // zero otherwise, so the polynomial is applied only then.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // CRC-32 both starts from all ones and ends by inverting.
    return ~crc;
}

std::string BigEndian(std::uint32_t value) {
    // Most significant byte first, as PNG stores its integers.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A valid PNG whose header claims `width` x `height` pixels.
std::string PngClaiming(const std::string& png, std::uint32_t width, std::uint32_t height) {
    // The signature (8 bytes), the header chunk's length and type (8), then
    // its 13 bytes of data, of which the size is the first 8, and its CRC.
    std::string patched = png;
    // Width and height take bytes 16–23; bytes 24–28 hold the rest of the header data and are kept
    // as they are.
    const std::string data = BigEndian(width) + BigEndian(height) + png.substr(24, 5);
    // The replacement is also 13 bytes long, so nothing after the header moves.
    patched.replace(16, 13, data);
    // The CRC is recomputed over the chunk type and new data. The header stays valid, so only the
    // size itself can make the reader refuse the file.
    patched.replace(29, 4, BigEndian(Crc32("IHDR" + data)));
    return patched;
}

// The inputs every case draws on, in a directory of their own.
class ToolErrors : public ::testing::Test {
protected:
    // Runs before each test, in a scratch directory created fresh for it.
    void SetUp() override {
        WriteImage(dir / "source.png", SampleType::UInt8, AlphaForm::Opaque);
        WriteImage(dir / "reference.png", SampleType::UInt8, AlphaForm::Straight);
        WriteImage(dir / "float.exr", SampleType::Float, AlphaForm::Premultiplied);
        // A well-formed PPM header that declares 0×0 pixels.
        WriteText(dir / "empty.ppm", "P6\n0 0\n255\n");
        WriteText(dir / "junk.png", "not an image");
        WriteText(dir / "notes.xyz", "not an image either");
        WriteText(dir / "module.so", "not a module");
        // A directory with an image's name, which must be refused as a directory.
        std::filesystem::create_directory(dir / "folder.png");
        // Other names for the inputs, by a symbolic and a hard link.
        std::filesystem::create_symlink("source.png", dir / "link_to_source.png");
        // A second name for the same inode, which only an inode comparison can tell is the
        // reference.
        std::filesystem::create_hard_link(dir / "reference.png", dir / "same_inode_as_reference.png");
        WriteText(dir / "protected.png", "an earlier render, write-protected");
        // Read-only for everyone, so writing the output there must fail.
        std::filesystem::permissions(dir / "protected.png", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
        WriteNoisePng(dir / "noise.png");
        const std::string noise = ReadText(dir / "noise.png");
        // The first half of a valid PNG ends inside its pixel data, which makes the PNG library
        // complain about IDAT.
        WriteText(dir / "truncated.png", noise.substr(0, noise.size() / 2));
        // A valid PNG whose header claims 100000×100000 pixels, which the tool must refuse from
        // the header alone.
        WriteText(dir / "absurd.png", PngClaiming(noise, 100000, 100000));
    }

    // Constructed before SetUp, and removed with everything in it after each test.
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
    // Short names keep the case table readable.
    const std::string V = kVarnholtModule, F = kFaultyModule;
    const std::vector<std::string> frame = {"--source", "{dir}/source.png", "--reference", "{dir}/reference.png",
                                            "--output", "{dir}/out.png"};
    // Extra arguments follow the common ones. The EXR case uses this to give --output a second
    // time, and its message must name out.exr.
    auto render = [&](const std::string& module, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"--module", module};
        arguments.insert(arguments.end(), frame.begin(), frame.end());
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    // Tells the faulty module which failure to cause. For example, "command:1:7" makes global
    // setup return 7, as the expected message shows.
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
        // The image library's own complaint, folded into the tool's line.
        {"truncated source", {"--module", V, "--source", "{dir}/truncated.png", "--reference",
                              "{dir}/reference.png", "--output", "{dir}/out.png"}, {}, kFailed,
         {"cannot read the source image", "truncated.png", "IDAT"}},
        // Refused from the header, before any memory is asked for.
        {"header claiming 100000 x 100000", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                             "{dir}/absurd.png", "--output", "{dir}/out.png"}, {}, kFailed,
         {"cannot read the reference image", "absurd.png", "100000 x 100000 pixels", "at most 30000"}},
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
         {"out.jpg", "JPEG files are not written"}},
        {"output format too shallow", render(V, {"--depth", "32"}), {}, kBadArguments,
         {"out.png", "a PNG file does not hold 32-bit float", "--depth 8 or 16"}},
        {"float source into a PNG", {"--module", V, "--source", "{dir}/float.exr", "--reference",
                                     "{dir}/reference.png", "--output", "{dir}/out.png"}, {}, kBadArguments,
         {"out.png", "does not hold 32-bit float", "name --depth 8 or 16"}},
        {"8 bits into an EXR", render(V, {"--output", "{dir}/out.exr"}), {}, kBadArguments,
         {"out.exr", "an OpenEXR file does not hold 8-bit samples", "--depth 32"}},
        {"output directory missing", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                      "{dir}/reference.png", "--output", "{dir}/none/out.png"}, {}, kFailed,
         {"cannot write", "no directory"}},
        // Never an input in place of the output, however it is named.
        {"output is the source", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                  "{dir}/reference.png", "--output", "{dir}/source.png"}, {}, kBadArguments,
         {"--output", "same file as --source"}},
        {"output is the reference", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                     "{dir}/reference.png", "--output", "{dir}/reference.png"}, {}, kBadArguments,
         {"same file as --reference"}},
        {"output is a link to the source", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                            "{dir}/reference.png", "--output", "{dir}/link_to_source.png"}, {},
         kBadArguments, {"link_to_source.png", "same file as --source"}},
        {"output is the reference's inode", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                             "{dir}/reference.png", "--output", "{dir}/same_inode_as_reference.png"},
         {}, kBadArguments, {"same_inode_as_reference.png", "same file as --reference"}},
        {"write-protected output", {"--module", V, "--source", "{dir}/source.png", "--reference",
                                    "{dir}/reference.png", "--output", "{dir}/protected.png"}, {}, kFailed,
         {"protected.png", "write-protected"}},
        // Interrupted while writing: the temporary file goes, and the exit
        // status is the one a shell reports for the signal. Nothing printed.
        {"Ctrl-C while writing", render(V), {"RENDER_FRAME_TEST_SIGNAL_WHILE_WRITING=INT"}, 130, {}},
        {"SIGTERM while writing", render(V), {"RENDER_FRAME_TEST_SIGNAL_WHILE_WRITING=TERM"}, 143, {}},
        {"SIGHUP while writing", render(V), {"RENDER_FRAME_TEST_SIGNAL_WHILE_WRITING=HUP"}, 129, {}},
    };

    // A snapshot, taken before any case runs, of every name and of each regular file's bytes. The
    // directory and the links' targets must all be untouched afterwards.
    const std::set<std::string> inputs = dir.Names();
    std::map<std::string, std::string> contents;
    for (const std::string& name : inputs) {
        // is_regular_file follows the symbolic link, so link_to_source.png is read through to
        // source.png; the directory folder.png is skipped.
        if (std::filesystem::is_regular_file(dir / name)) contents[name] = ReadText(dir / name);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments;
        for (std::string a : c.arguments) {
            // The test is a prefix check, and substr(5) drops the five characters of "{dir}". So
            // "{dir}/out.png" becomes the scratch path plus "/out.png".
            if (a.rfind("{dir}", 0) == 0) a = dir.path().string() + a.substr(5);
            arguments.push_back(a);
        }
        const ProcessResult result = RunTool(arguments, c.environment);
        // Standard error is printed on a mismatch, so a wrong status shows its reason.
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        for (const std::string& part : c.message) EXPECT_THAT(result.err, HasSubstr(part));
        const std::size_t lines = std::count(result.err.begin(), result.err.end(), '\n');
        // A message must take exactly one line. The signal cases expect nothing at all on standard
        // error.
        EXPECT_EQ(lines, c.message.empty() ? 0u : 1u) << result.err;
        // Errors go to standard error only; standard output stays empty.
        EXPECT_EQ(result.out, "");
        // Any leftover output or temporary file also changes the names seen by every later case,
        // since all cases share the directory.
        EXPECT_EQ(dir.Names(), inputs) << "an output or a temporary file was left behind";
        // Inputs must be byte for byte as written, including the hard-linked and write-protected
        // files.
        for (const auto& [name, content] : contents) EXPECT_EQ(ReadText(dir / name), content) << name << " changed";
    }
}

// A file already under the output's name survives a failed render whole.
TEST_F(ToolErrors, AFailedRenderLeavesAnEarlierOutputUntouched) {
    // An earlier output already sits under the name this render will use.
    WriteText(dir / "out.png", "an earlier render");
    const std::set<std::string> names = dir.Names();
    // The fault makes smart render fail only after both images were read and the module loaded.
    const ProcessResult result =
        RunTool({"--module", kFaultyModule, "--source", dir / "source.png", "--reference", dir / "reference.png",
                 "--output", dir / "out.png"},
                {"FAULTY_MODULE_FAULT=command:24:512"});
    EXPECT_EQ(result.exit_code, kFailed);
    // The failed render must neither replace nor truncate the earlier file.
    EXPECT_EQ(ReadText(dir / "out.png"), "an earlier render");
    // No temporary file may be left beside it.
    EXPECT_EQ(dir.Names(), names);
}

}  // namespace
