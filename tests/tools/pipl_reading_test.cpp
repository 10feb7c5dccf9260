/*
 * Checks the PIPL resource reader and the property parser against the Windows build. The reader
 * must return exactly the bytes EncodePipl produces for each module, and ParsePipl must split
 * those bytes into keyed properties that the text and word helpers decode. Every failure to read
 * must raise std::runtime_error naming both the path and the reason. Tests that open a module call
 * RequireWindowsBuild first, so a missing build fails loudly instead of looking like a reader
 * error.
 */
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/pipl_encoding.h"
#include "tests/tools/scratch_directory.h"
#include "tools/pe_image/pe_image.h"
#include "tools/render_frame/pipl_properties.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string WindowsModule(const std::string& name) { return std::string(WINDOWS_PLUGIN_DIR) + "/" + name + ".aex"; }

// The Windows build comes from scripts/build.sh; without it there is nothing to read.
void RequireWindowsBuild() {
    // Only the Varnholt module is probed as the sign that a build exists.
    if (!std::filesystem::exists(WindowsModule("Varnholt"))) {
        FAIL() << "no Windows build at " << WINDOWS_PLUGIN_DIR << ": run scripts/build.sh";
    }
}

// The defaults are the id and language the build is expected to use; the failure test overrides
// each in turn to reach the two "no resource" messages.
std::vector<std::uint8_t> ReadPipl(const std::string& path, std::uint16_t id = 16000, std::uint16_t language = 1033) {
    return ReadPeResource(path, "PIPL", id, language);
}

// The reader finds exactly the bytes the build encoded into each module.
TEST(PiplReading, TheWindowsModulesCarryTheEncodedResource) {
    RequireWindowsBuild();
    // Whole byte vectors are compared, so any difference in length or content fails, not just a
    // different first property.
    EXPECT_EQ(ReadPipl(WindowsModule("Varnholt")), EncodePipl("Varnholt", "Ardelvine_Varnholt"));
    EXPECT_EQ(ReadPipl(WindowsModule("Quenlor")), EncodePipl("Quenlor", "Ardelvine_Quenlor"));
}

TEST(PiplReading, PropertiesDecodeByTheirKeys) {
    const std::vector<PiplProperty> properties = ParsePipl(EncodePipl("Varnholt", "Ardelvine_Varnholt"));
    std::vector<std::string> keys;
    for (const PiplProperty& p : properties) keys.push_back(p.key);
    // The keys must come back in this exact order, so ParsePipl must keep the order of the encoded
    // resource.
    EXPECT_THAT(keys, ElementsAre("kind", "name", "catg", "8664", "ePVR", "eSVR", "eVER", "eINF", "eGLO", "eGL2",
                                  "eMNA", "aeFL", "eURL"));
    EXPECT_EQ(properties[0].vendor, "8BIM");
    // Each property is read by the helper that fits its layout: a four-character code, a counted
    // string, a terminated string, two 16-bit words, or one 32-bit word.
    EXPECT_EQ(CodeText(properties[0]), "eFKT");
    EXPECT_EQ(CountedText(properties[1]), "Varnholt");
    EXPECT_EQ(TerminatedText(properties[3]), "EffectMain");
    EXPECT_EQ(Word16(properties[5], 0), 13);
    EXPECT_EQ(Word16(properties[5], 1), 29);
    EXPECT_EQ(Word32(properties[6]), 0x80007u);
    EXPECT_EQ(properties[7].data.size(), 2u);
    EXPECT_EQ(CountedText(properties[10]), "Ardelvine_Varnholt");
    // The description holds the key, a label, the value in hex and the names of the set flags
    // joined by " | ".
    EXPECT_EQ(DescribePiplProperty(properties[9]),
              "eGL2  second global flags   0x08001400 (PF_OutFlag2_SUPPORTS_SMART_RENDER | "
              "PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_SUPPORTS_THREADED_RENDERING)");
}

TEST(PiplReading, MissingOrMalformedInputIsRefusedWithTheReason) {
    RequireWindowsBuild();
    ScratchDirectory dir;
    // A plain text file fails the first check, the MZ header.
    std::ofstream(dir / "text.aex") << "not a module";
    {
        // The first 1024 bytes of a real module keep its header but lose everything after it,
        // which must give "truncated or malformed" rather than a crash.
        std::ifstream module(WindowsModule("Varnholt"), std::ios::binary);
        std::vector<char> head(1024);
        module.read(head.data(), std::streamsize(head.size()));
        std::ofstream(dir / "truncated.aex", std::ios::binary).write(head.data(), std::streamsize(head.size()));
    }
    struct Case {
        std::string path;
        std::uint16_t id, language;
        const char* reason;
    } cases[] = {
        {dir / "missing.aex", 16000, 1033, "cannot open the file"},
        {dir / "text.aex", 16000, 1033, "no MZ header"},
        {dir / "truncated.aex", 16000, 1033, "truncated or malformed"},
        {WindowsModule("Varnholt"), 16001, 1033, "no resource of type \"PIPL\" and id 16001"},
        {WindowsModule("Varnholt"), 16000, 1031, "no resource of type \"PIPL\" and id 16000 in language 1031"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            ReadPipl(c.path, c.id, c.language);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.reason));
            // The message must also name the path, so a user can tell which file was refused.
            EXPECT_THAT(e.what(), HasSubstr(c.path));
        }
    }

    std::vector<std::uint8_t> cut = EncodePipl("Varnholt", "Ardelvine_Varnholt");
    // Only the first 60 bytes of a valid encoding are kept; ParsePipl must refuse this short input
    // with std::runtime_error rather than read past its end.
    cut.resize(60);
    EXPECT_THROW(ParsePipl(cut), std::runtime_error);
}

}  // namespace
