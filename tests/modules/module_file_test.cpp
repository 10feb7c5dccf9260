// The Windows module files, read back byte by byte as the host's loader and
// the host itself read them: a 64-bit DLL that exports exactly the two entries,
// imports nothing but system DLLs, and carries the PiPL resource.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/shell_constants.h"
#include "tests/modules/module_effects.h"
#include "tools/pe_image/pe_image.h"

namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

class ModuleFile : public testing::TestWithParam<ModuleEffect> {
protected:
    void SetUp() override { file_ = ReadPeFile(GetParam().module_path); }
    PeFile file_;
};

TEST_P(ModuleFile, IsA64BitDll) {
    EXPECT_EQ(file_.machine, 0x8664);
    EXPECT_EQ(file_.optional_magic, 0x20B);
    EXPECT_NE(file_.characteristics & 0x2000, 0) << "not marked as a DLL";
}

TEST_P(ModuleFile, ExportsExactlyTheTwoEntriesByNameAndOrdinal) {
    const std::vector<PeExport> exports = ReadExports(file_);
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_EQ(exports[0].name, "EffectMain");
    EXPECT_EQ(exports[0].ordinal, 1u);
    EXPECT_EQ(exports[1].name, "PluginDataEntryFunction2");
    EXPECT_EQ(exports[1].ordinal, 2u);
    EXPECT_NE(exports[0].rva, exports[1].rva);
    // Code, not forwarders to another DLL.
    for (const PeExport& e : exports) {
        const PeSection* section = SectionOf(file_, e.rva);
        ASSERT_NE(section, nullptr) << e.name;
        EXPECT_NE(section->characteristics & kPeSectionExecutable, 0u) << e.name << " in " << section->name;
    }
}

// The runtime is linked in: a user's machine has no mingw DLLs.
TEST_P(ModuleFile, ImportsOnlySystemDlls) {
    EXPECT_THAT(ReadImportedDlls(file_), ElementsAre("KERNEL32.dll", "msvcrt.dll"));
    EXPECT_EQ(file_.directories[kPeDelayImportDirectory].size, 0u);
}

// A guest in the host's process: loading the module starts no thread,
// installs no exception handler and controls no other thread or process, so
// it needs none of the functions that would.
TEST_P(ModuleFile, ImportsNothingThatControlsThreadsOrCatchesTheHostsExceptions) {
    const std::vector<std::string> process_wide = {
        "CreateThread",        "CreateRemoteThread", "_beginthread",
        "_beginthreadex",      "SuspendThread",      "ResumeThread",
        "GetThreadContext",    "SetThreadContext",   "TerminateThread",
        "OpenThread",          "OpenProcess",        "DuplicateHandle",
        "AddVectoredExceptionHandler", "AddVectoredContinueHandler", "SetUnhandledExceptionFilter",
    };
    const std::vector<PeImport> imports = ReadImports(file_);
    ASSERT_FALSE(imports.empty());
    for (const PeImport& import : imports) {
        EXPECT_FALSE(import.functions.empty()) << import.dll;
        for (const std::string& function : import.functions) {
            EXPECT_EQ(std::count(process_wide.begin(), process_wide.end(), function), 0)
                << function << " from " << import.dll;
        }
    }
}

// The PiPL as laid out for the host, written from its table here: each
// property is the vendor and its key reversed, id 0, the length, the data,
// then zeros to a multiple of four that the length does not count.
Bytes CountedText(std::string_view text) {
    Bytes data(1 + text.size());
    data[0] = std::uint8_t(text.size());
    std::copy(text.begin(), text.end(), data.begin() + 1);
    while (data.size() % 4 != 0) data.push_back(0);
    return data;
}

Bytes TerminatedText(std::string_view text) {
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    while (data.size() % 4 != 0) data.push_back(0);
    return data;
}

Bytes ExpectedPipl(const EffectDescriptor& effect) {
    struct Property {
        const char* key;
        Bytes data;
    };
    const Property properties[] = {
        {"kind", {'T', 'K', 'F', 'e'}},
        {"name", CountedText(effect.display_name)},
        {"catg", CountedText("Corvane")},
        {"8664", TerminatedText("EffectMain")},
        {"ePVR", {2, 0, 0, 0}},
        {"eSVR", {13, 0, 29, 0}},
        {"eVER", {0x07, 0x00, 0x08, 0x00}},
        {"eINF", {0, 0}},
        {"eGLO", {0x00, 0x00, 0x00, 0x02}},
        {"eGL2", {0x00, 0x14, 0x00, 0x08}},
        {"eMNA", CountedText(effect.match_name)},
        {"aeFL", {8, 0, 0, 0}},
        {"eURL", CountedText(kSupportAddress)},
    };
    Bytes pipl = {1, 0, 0, 0, 0, 0, 13, 0, 0, 0};
    for (const Property& p : properties) {
        const Bytes head = {'M', 'I', 'B', '8', std::uint8_t(p.key[3]), std::uint8_t(p.key[2]),
                            std::uint8_t(p.key[1]), std::uint8_t(p.key[0]), 0, 0, 0, 0,
                            std::uint8_t(p.data.size()), 0, 0, 0};
        pipl.insert(pipl.end(), head.begin(), head.end());
        pipl.insert(pipl.end(), p.data.begin(), p.data.end());
        for (std::size_t n = p.data.size(); n % 4 != 0; ++n) pipl.push_back(0);
    }
    return pipl;
}

TEST_P(ModuleFile, CarriesThePiplResourceWithTheEffectsNames) {
    std::vector<PeResource> pipls;
    for (const PeResource& r : ReadResources(file_)) {
        if (r.type.named && r.type.text == "PIPL") pipls.push_back(r);
    }
    ASSERT_EQ(pipls.size(), 1u) << "one PIPL resource, in one language";
    EXPECT_FALSE(pipls[0].name.named);
    EXPECT_EQ(pipls[0].name.id, 16000u);
    EXPECT_EQ(pipls[0].language, 1033u);
    EXPECT_EQ(pipls[0].bytes, ExpectedPipl(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleFile, testing::ValuesIn(kModuleEffects), EffectName);

}  // namespace
