/*
 * Parses a 64-bit Windows module that is read whole into memory. ReadPeFile checks the MZ and PE
 * signatures, requires PE32+, and records the header fields, up to 16 data directories and the
 * section table. The export, import and resource readers then map each relative virtual address to
 * a file offset through SectionOf and Offset, and read little-endian integers with Read. A read
 * past the end or a failed check throws std::runtime_error, and ReadPeResource puts the path in
 * front of the message.
 */
#include "tools/pe_image/pe_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace {

void Require(bool condition, const std::string& what) {
    if (!condition) throw std::runtime_error(what);
}

// Bytes are folded from the highest address down, so little-endian bytes 0x01 0x02 read as 0x0201.
// The check compares size with bytes.size() - at only after at <= bytes.size() holds, so at + size
// is never computed and cannot wrap.
std::uint32_t Read(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    if (at > bytes.size() || std::size_t(size) > bytes.size() - at) {
        throw std::runtime_error("the file is truncated or malformed (a read past its end at " + std::to_string(at) +
                                 ")");
    }
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
    return value;
}
std::uint16_t U16(const PeFile& file, std::size_t at) { return std::uint16_t(Read(file.bytes, at, 2)); }
std::uint32_t U32(const PeFile& file, std::size_t at) { return Read(file.bytes, at, 4); }

// Adds the address's distance from its section's start to the section's raw offset. For a section
// at 0x1000 with raw offset 0x400 and raw size 0x200, address 0x1050 maps to 0x450, while 0x1300
// lies in the zero-filled tail beyond raw_size and is refused.
std::size_t Offset(const PeFile& file, std::uint32_t rva) {
    const PeSection* section = SectionOf(file, rva);
    Require(section != nullptr, "address " + std::to_string(rva) + " outside every section");
    const std::uint32_t into = rva - section->virtual_address;
    Require(into < section->raw_size, "address " + std::to_string(rva) + " has no bytes in the file");
    return std::size_t{section->raw_offset} + into;
}

// Only the start is mapped through its section; the text may run on past it, and Read stops it at
// the file's end.
std::string TextAt(const PeFile& file, std::uint32_t rva) {
    std::string text;
    for (std::size_t at = Offset(file, rva);; ++at) {
        const char c = char(Read(file.bytes, at, 1));
        if (c == '\0') return text;
        text += c;
    }
}

// In a resource entry's name word this bit marks a named key, and in its target word a
// subdirectory; the other 31 bits are an offset from the resource section's start.
constexpr std::uint32_t kHighBit = 0x80000000u;

// A directory entry's name: a number, or an offset (from the resource
// section's start) to a counted UTF-16 text.
PeResourceKey ResourceKey(const PeFile& file, std::size_t section_start, std::uint32_t name) {
    PeResourceKey key;
    if ((name & kHighBit) == 0) {
        key.id = name;
        return key;
    }
    key.named = true;
    const std::size_t at = section_start + (name & ~kHighBit);
    // A named key is a 16-bit count of UTF-16 units followed by the units; each unit outside ASCII
    // becomes '?', so distinct names can read alike.
    const std::uint16_t length = U16(file, at);
    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint16_t c = U16(file, at + 2 + 2 * std::size_t{i});
        key.text += c < 0x80 ? char(c) : '?';
    }
    return key;
}

// The entries of one resource directory: (name, offset of what it points to, is a directory).
struct DirectoryEntry {
    PeResourceKey key;
    // An absolute file offset, with the high bit already cleared.
    std::size_t target;
    // Set when the target is another directory, clear when it is a data entry.
    bool is_directory;
};

std::vector<DirectoryEntry> DirectoryEntries(const PeFile& file, std::size_t section_start, std::size_t at) {
    // The 16-byte directory header counts named entries at +12 and numbered ones at +14; the
    // 8-byte entries follow it, name word then target word. Counts 1 and 2 give entries at at+16,
    // at+24 and at+32.
    const std::size_t count = std::size_t{U16(file, at + 12)} + U16(file, at + 14);
    std::vector<DirectoryEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = at + 16 + 8 * i;
        const std::uint32_t target = U32(file, entry + 4);
        // Targets, like named keys, are relative to the resource section, so both add
        // section_start.
        entries.push_back({ResourceKey(file, section_start, U32(file, entry)), section_start + (target & ~kHighBit),
                           (target & kHighBit) != 0});
    }
    return entries;
}

}  // namespace

PeFile ReadPeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the file");
    PeFile file;
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Require(Read(file.bytes, 0, 2) == 0x5A4D, "not a Windows module (no MZ header)");
    // The word at 0x3C gives the PE signature's offset. The file header follows the 4-byte
    // signature: machine at +4, section count at +6, optional header size at +20, characteristics
    // at +22, and the optional header at +24.
    const std::size_t pe = U32(file, 0x3C);
    Require(U32(file, pe) == 0x00004550, "not a Windows module (no PE signature)");
    file.machine = U16(file, pe + 4);
    const std::uint16_t section_count = U16(file, pe + 6);
    const std::uint16_t optional_size = U16(file, pe + 20);
    file.characteristics = U16(file, pe + 22);
    const std::size_t optional = pe + 24;
    file.optional_magic = U16(file, optional);
    // The offsets used below, with the directory count at +108 and the directories from +112, are
    // those of the PE32+ optional header.
    Require(file.optional_magic == 0x20B, "not PE32+");
    const std::uint32_t directory_count = U32(file, optional + 108);
    // At most 16 directories are read whatever the count claims, and resize pads with zero
    // entries. Indices 0 to 15 therefore always exist, and a zero size means absent.
    for (std::uint32_t i = 0; i < directory_count && i < 16; ++i) {
        file.directories.push_back({U32(file, optional + 112 + 8 * i), U32(file, optional + 116 + 8 * i)});
    }
    file.directories.resize(16);
    // Section headers are 40 bytes each and start after the optional header, whose size is taken
    // from the file header.
    for (std::size_t i = 0; i < section_count; ++i) {
        const std::size_t at = optional + optional_size + 40 * i;
        PeSection s;
        // A name stops at its first zero byte; a full 8-byte name has none.
        for (std::size_t c = 0; c < 8 && Read(file.bytes, at + c, 1) != 0; ++c) s.name += char(file.bytes[at + c]);
        s.virtual_size = U32(file, at + 8);
        s.virtual_address = U32(file, at + 12);
        s.raw_size = U32(file, at + 16);
        s.raw_offset = U32(file, at + 20);
        s.characteristics = U32(file, at + 36);
        // This keeps every offset Offset returns inside the file, because it adds to raw_offset
        // only a distance below raw_size.
        Require(std::size_t{s.raw_offset} + s.raw_size <= file.bytes.size(),
                "the file is truncated or malformed (section " + s.name + " runs past its end)");
        file.sections.push_back(s);
    }
    return file;
}

const PeSection* SectionOf(const PeFile& file, std::uint32_t rva) {
    for (const PeSection& s : file.sections) {
        // A section's extent is the larger of its virtual and raw sizes; the first section
        // covering the address wins. Subtracting only after rva >= virtual_address avoids
        // computing virtual_address + extent, which could wrap.
        const std::uint32_t extent = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
        if (rva >= s.virtual_address && rva - s.virtual_address < extent) return &s;
    }
    return nullptr;
}

std::vector<PeExport> ReadExports(const PeFile& file) {
    const PeDataDirectory directory = file.directories[kPeExportDirectory];
    if (directory.size == 0) return {};
    const std::size_t at = Offset(file, directory.rva);
    // Export directory fields: ordinal base at +16, function count at +20, name count at +24, then
    // the RVAs of the address, name and name-ordinal tables at +28, +32 and +36.
    const std::uint32_t base = U32(file, at + 16);
    const std::uint32_t function_count = U32(file, at + 20);
    const std::uint32_t name_count = U32(file, at + 24);
    const std::size_t functions = Offset(file, U32(file, at + 28));
    // One entry per address-table slot, with ordinal base + index; slots holding RVA 0 are kept
    // too.
    std::vector<PeExport> exports(function_count);
    for (std::uint32_t i = 0; i < function_count; ++i) {
        exports[i].ordinal = base + i;
        exports[i].rva = U32(file, functions + 4 * std::size_t{i});
    }
    // With no names, the name tables' RVAs are never mapped, so they need not be valid.
    if (name_count == 0) return exports;
    const std::size_t names = Offset(file, U32(file, at + 32));
    const std::size_t name_ordinals = Offset(file, U32(file, at + 36));
    for (std::uint32_t i = 0; i < name_count; ++i) {
        // The name and name-ordinal tables run in parallel. The 16-bit value indexes the address
        // table without the base added, and a later name for the same index replaces an earlier
        // one.
        const std::uint16_t index = U16(file, name_ordinals + 2 * std::size_t{i});
        Require(index < function_count, "export name without a function");
        exports[index].name = TextAt(file, U32(file, names + 4 * std::size_t{i}));
    }
    return exports;
}

std::vector<PeImport> ReadImports(const PeFile& file) {
    const PeDataDirectory directory = file.directories[kPeImportDirectory];
    std::vector<PeImport> imports;
    if (directory.size == 0) return imports;
    // Descriptors of 20 bytes, up to one that is all zero.
    for (std::size_t at = Offset(file, directory.rva);; at += 20) {
        bool empty = true;
        // A descriptor is five 32-bit words, and one with all of them zero ends the table.
        for (std::size_t i = 0; i < 20; i += 4) empty = empty && U32(file, at + i) == 0;
        if (empty) return imports;
        // The DLL name's RVA sits at +12 of the descriptor.
        PeImport import{TextAt(file, U32(file, at + 12)), {}};
        // The lookup table, or the address table before binding; entries of
        // 8 bytes up to a zero one: an ordinal (top bit set) or a hint and name.
        const std::uint32_t lookup = U32(file, at) != 0 ? U32(file, at) : U32(file, at + 16);
        for (std::size_t entry = Offset(file, lookup);; entry += 8) {
            // Each 64-bit entry is read as two halves. If the high half's top bit is set, it is an
            // ordinal in the low 16 bits: low 0x2A gives "#42". Otherwise the low half is the RVA
            // of a 2-byte hint followed by the name, hence low + 2.
            const std::uint32_t low = U32(file, entry), high = U32(file, entry + 4);
            if (low == 0 && high == 0) break;
            import.functions.push_back((high & 0x80000000u) != 0 ? "#" + std::to_string(low & 0xFFFF)
                                                                 : TextAt(file, low + 2));
        }
        imports.push_back(std::move(import));
    }
}

std::vector<std::string> ReadImportedDlls(const PeFile& file) {
    std::vector<std::string> dlls;
    // Only the DLL names are kept, in table order.
    for (const PeImport& import : ReadImports(file)) dlls.push_back(import.dll);
    return dlls;
}

std::vector<PeResource> ReadResources(const PeFile& file) {
    const PeDataDirectory directory = file.directories[kPeResourceDirectory];
    std::vector<PeResource> resources;
    if (directory.size == 0) return resources;
    const std::size_t start = Offset(file, directory.rva);
    // Three levels: type, name, language; then the data entry.
    for (const DirectoryEntry& type : DirectoryEntries(file, start, start)) {
        Require(type.is_directory, "resource type without a directory");
        for (const DirectoryEntry& name : DirectoryEntries(file, start, type.target)) {
            Require(name.is_directory, "resource name without a directory");
            for (const DirectoryEntry& language : DirectoryEntries(file, start, name.target)) {
                Require(!language.is_directory && !language.key.named, "resource language is not a number");
                // A data entry holds the data's RVA and then its size. This RVA goes through
                // Offset, unlike the directory offsets, which are relative to the section.
                const std::size_t data = Offset(file, U32(file, language.target));
                const std::uint32_t size = U32(file, language.target + 4);
                // Offset checks only where the data starts, so its end is checked against the file
                // here.
                Require(data + size <= file.bytes.size(), "resource data past the end");
                // Each resource is copied out with its type and name keys and its language id, in
                // directory order.
                resources.push_back({type.key, name.key, language.key.id,
                                     std::vector<std::uint8_t>(file.bytes.begin() + std::ptrdiff_t(data),
                                                               file.bytes.begin() + std::ptrdiff_t(data + size))});
            }
        }
    }
    return resources;
}

std::vector<std::uint8_t> ReadPeResource(const std::string& path, const std::string& type_name, std::uint32_t id,
                                         std::uint32_t language) {
    try {
        // Describes the sought resource for both failure messages below.
        const std::string wanted =
            "resource of type \"" + type_name + "\" and id " + std::to_string(id) + " in language " +
            std::to_string(language);
        const std::vector<PeResource> resources = ReadResources(ReadPeFile(path));
        const PeResource* found = nullptr;
        for (const PeResource& r : resources) {
            // Only a named type of exactly equal text with a numeric name matches; a numeric type
            // or a named resource never does.
            const bool match = r.type.named && r.type.text == type_name && !r.name.named && r.name.id == id &&
                               r.language == language;
            if (!match) continue;
            // A second match throws instead of being skipped, so a returned resource is the only
            // one that matches.
            Require(found == nullptr, "more than one " + wanted);
            found = &r;
        }
        Require(found != nullptr, "no " + wanted);
        return found->bytes;
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot read the resources of '" + path + "': " + e.what());
    }
}
