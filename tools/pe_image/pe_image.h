// A reader of the parts of a 64-bit Windows module (PE32+) that a host
// relies on: exports, imported DLLs and resources. Standard library only and
// bounds-checked throughout, so that a module file can be read on any
// machine without loading it, and a malformed one is refused, not followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeSection {
    std::string name;
    std::uint32_t virtual_address = 0, virtual_size = 0;
    std::uint32_t raw_offset = 0, raw_size = 0;
    std::uint32_t characteristics = 0;
};

struct PeDataDirectory {
    std::uint32_t rva = 0, size = 0;
};

struct PeFile {
    std::vector<std::uint8_t> bytes;
    std::uint16_t machine = 0;
    std::uint16_t characteristics = 0;
    std::uint16_t optional_magic = 0;
    std::vector<PeDataDirectory> directories;  // by index: 0 exports, 1 imports, 2 resources, ...
    std::vector<PeSection> sections;
};

constexpr int kPeExportDirectory = 0;
constexpr int kPeImportDirectory = 1;
constexpr int kPeResourceDirectory = 2;
constexpr int kPeDelayImportDirectory = 13;
constexpr std::uint32_t kPeSectionExecutable = 0x20000000;

// Throws std::runtime_error naming the problem when the file is missing or
// malformed.
PeFile ReadPeFile(const std::string& path);

// The section holding the address, or null.
const PeSection* SectionOf(const PeFile& file, std::uint32_t rva);

// Every exported function; those without a name have an empty one.
struct PeExport {
    std::string name;
    std::uint32_t ordinal = 0;
    std::uint32_t rva = 0;
};
std::vector<PeExport> ReadExports(const PeFile& file);

// Each DLL of the import table with the functions taken from it by name
// (by ordinal: "#" and the number), in table order.
struct PeImport {
    std::string dll;
    std::vector<std::string> functions;
};
std::vector<PeImport> ReadImports(const PeFile& file);

// The names of the DLLs in the import table, in table order.
std::vector<std::string> ReadImportedDlls(const PeFile& file);

// A resource type or name: a text, or a number.
struct PeResourceKey {
    bool named = false;
    std::string text;
    std::uint32_t id = 0;
};

struct PeResource {
    PeResourceKey type, name;
    std::uint32_t language = 0;
    std::vector<std::uint8_t> bytes;
};
std::vector<PeResource> ReadResources(const PeFile& file);

// The bytes of the one resource of the named type (as "PIPL"), id and
// language. Throws std::runtime_error naming the file and the problem when
// it cannot be read or holds no such resource.
std::vector<std::uint8_t> ReadPeResource(const std::string& path, const std::string& type_name, std::uint32_t id,
                                         std::uint32_t language);
