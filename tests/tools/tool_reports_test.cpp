// --about and --info, on both built modules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/tool_under_test.h"

namespace {

using ::testing::HasSubstr;

// Each module is run with --about alone and its whole standard output is compared exactly: a first
// line with name and version, then the description, each line ending in a newline, and an exit
// code of 0.
TEST(ToolReports, AboutPrintsTheAboutTextWithItsLineBreak) {
    const ProcessResult varnholt = RunTool({"--module", kVarnholtModule, "--about"});
    EXPECT_EQ(varnholt.exit_code, 0);
    EXPECT_EQ(varnholt.out,
              "Varnholt 1.0 development 7\nMatches reference tones with subtle low-chroma color adaptation.\n");
    const ProcessResult quenlor = RunTool({"--module", kQuenlorModule, "--about"});
    EXPECT_EQ(quenlor.exit_code, 0);
    EXPECT_EQ(quenlor.out, "Quenlor 1.0 development 7\nMatches reference RGB color balance and contrast.\n");
}

// Each module's registration agrees with its own Windows build's PiPL, found
// by the preset layout; against the other module's PiPL the names differ.
TEST(ToolReports, InfoComparesRegistrationWithThePiplResource) {
    // The loop takes pointers to the shared module strings so that SCOPED_TRACE can label any
    // failure with the module's path; the checks inside are the same for both modules.
    for (const std::string* module : {&kVarnholtModule, &kQuenlorModule}) {
        SCOPED_TRACE(*module);
        const ProcessResult info = RunTool({"--module", *module, "--info"});
        EXPECT_EQ(info.exit_code, 0) << info.err;
        EXPECT_THAT(info.out, HasSubstr("  category            \"Corvane\"\n"));
        EXPECT_THAT(info.out, HasSubstr("  2  slider \"Amount\", id 3, valid 0 to 100, slider 0 to 100, default 100"));
        EXPECT_THAT(info.out, HasSubstr("13 properties"));
        EXPECT_THAT(info.out, HasSubstr("  8664  x64 entry point       \"EffectMain\"\n"));
        EXPECT_THAT(info.out, HasSubstr("Registration, global setup and the PiPL resource agree.\n"));
    }

    // Varnholt's registration is checked against Quenlor's Windows build, so the tool must exit
    // with 1 and report on standard error each property whose values differ, here both 'name' and
    // 'eMNA'.
    const ProcessResult crossed =
        RunTool({"--module", kVarnholtModule, "--info", "--windows-module", kWindowsPluginDir + "/Quenlor.aex"});
    EXPECT_EQ(crossed.exit_code, 1);
    EXPECT_THAT(crossed.err, HasSubstr("PiPL 'name' says \"Quenlor\", registration says \"Varnholt\""));
    EXPECT_THAT(crossed.err,
                HasSubstr("PiPL 'eMNA' says \"Ardelvine_Quenlor\", registration says \"Ardelvine_Varnholt\""));

    // A Windows module path that names no file also fails with exit code 1, and the message must
    // name that path.
    const ProcessResult missing = RunTool({"--module", kVarnholtModule, "--info", "--windows-module", "none.aex"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_THAT(missing.err, HasSubstr("none.aex"));
}

}  // namespace
