// Progress: shown on a terminal, stage by stage, and gone before the tool
// ends or says anything else; never printed when standard error is not a
// terminal, where a success prints nothing at all.
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/scratch_directory.h"
#include "tests/tools/tool_under_test.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// Moves to the start of the line and erases it: how the tool takes its
// progress line away.
const std::string kErase = "\r\033[K";

std::vector<std::string> Render(const std::string& source, const std::string& output) {
    return {kTool, "--module", kVarnholtModule, "--source", source, "--reference", kSampleReference,
            "--output", output};
}

TEST(ToolProgress, OnATerminalEachStageIsShownAndClearedAtTheEnd) {
    ScratchDirectory dir;
    const ProcessResult result = RunProcess(Render(kSampleSource, dir / "out.png"), {}, ErrorOutput::Terminal);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    for (const char* stage : {"\rrender_frame: reading the source image, ",
                              "\rrender_frame: reading the reference image, ", "\rrender_frame: rendering, ",
                              "\rrender_frame: writing, "}) {
        EXPECT_THAT(result.err, HasSubstr(stage));
    }
    EXPECT_THAT(result.err, EndsWith(kErase));
    EXPECT_EQ(result.err.find('\n'), std::string::npos) << "progress is one line, rewritten in place";
}

TEST(ToolProgress, OnATerminalAFailureIsOneLineAfterTheProgressIsCleared) {
    ScratchDirectory dir;
    std::ostringstream png;
    png << std::ifstream(kSampleSource, std::ios::binary).rdbuf();
    std::ofstream(dir / "truncated.png", std::ios::binary) << png.str().substr(0, png.str().size() / 2);
    const ProcessResult result =
        RunProcess(Render(dir / "truncated.png", dir / "out.png"), {}, ErrorOutput::Terminal);
    EXPECT_EQ(result.exit_code, 1);
    const std::size_t erased = result.err.rfind(kErase);
    ASSERT_NE(erased, std::string::npos) << result.err;
    const std::string after = result.err.substr(erased + kErase.size());
    EXPECT_THAT(after, HasSubstr("render_frame: cannot read the source image"));
    EXPECT_EQ(after.find('\n'), after.size() - 1) << after;
}

TEST(ToolProgress, NotOnATerminalASuccessPrintsNothing) {
    ScratchDirectory dir;
    const ProcessResult result = RunProcess(Render(kSampleSource, dir / "out.png"));
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
}

}  // namespace
