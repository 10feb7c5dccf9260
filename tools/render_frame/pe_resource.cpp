/*
 * Finds one resource in a PE file by reading the whole file into memory and walking its headers,
 * without loading the module. FileBytes makes every little-endian read bounds-checked, so a
 * truncated or malformed file fails with a std::runtime_error naming the path instead of reading
 * past the buffer. PeImage checks the MZ and PE signatures, takes the resource directory's address
 * and the section table, and maps relative virtual addresses to file offsets. ReadPeResource then
 * descends the resource tree from its root: a named type entry, a numbered id entry, a numbered
 * language entry, and finally the data entry whose address and size give the bytes.
 */
#include "tools/render_frame/pe_resource.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Bounds-checked little-endian reads; anything out of bounds is a malformed file.
class FileBytes {
public:
    FileBytes(std::vector<std::uint8_t> bytes, std::string path) : bytes_(std::move(bytes)), path_(std::move(path)) {}

    std::uint16_t U16(std::uint64_t at) const {
        Need(at, 2);
        return std::uint16_t(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t U32(std::uint64_t at) const {
        Need(at, 4);
        // Little-endian: the bytes 01 02 03 04 give 0x04030201.
        return std::uint32_t(U16(at)) | std::uint32_t(U16(at + 2)) << 16;
    }
    std::vector<std::uint8_t> Slice(std::uint64_t at, std::uint64_t size) const {
        Need(at, size);
        return std::vector<std::uint8_t>(bytes_.begin() + at, bytes_.begin() + at + size);
    }
    std::runtime_error Error(const std::string& problem) const {
        return std::runtime_error("cannot read the resources of '" + path_ + "': " + problem);
    }

private:
    void Need(std::uint64_t at, std::uint64_t size) const {
        // Checking size against the room left after at, rather than comparing at + size with the
        // length, cannot overflow for any 64-bit offset or size taken from the file.
        if (at > bytes_.size() || size > bytes_.size() - at) throw Error("the file is truncated or malformed");
    }

    std::vector<std::uint8_t> bytes_;
    std::string path_;
};

struct Section {
    std::uint32_t virtual_address;
    std::uint32_t virtual_size;
    std::uint32_t raw_size;
    std::uint32_t raw_offset;
};

class PeImage {
public:
    explicit PeImage(const FileBytes& file) : file_(file) {
        if (file.U16(0) != 0x5A4D) throw file.Error("not a Windows module (no MZ header)");
        // The 32-bit field at 0x3C gives the file offset of the PE signature.
        const std::uint32_t pe = file.U32(0x3C);
        if (file.U32(pe) != 0x00004550) throw file.Error("not a Windows module (no PE signature)");
        // The COFF header follows the 4-byte signature, with the section count at +6 and the
        // optional header size at +20; the optional header starts after the 20-byte COFF header,
        // at +24.
        const std::uint16_t section_count = file.U16(pe + 6);
        const std::uint16_t optional_size = file.U16(pe + 20);
        const std::uint64_t optional = pe + 24;
        // Data directories follow the optional header's fixed part, whose
        // size differs between 32-bit and 64-bit images.
        const std::uint16_t magic = file.U16(optional);
        std::uint64_t directories;
        std::uint32_t directory_count;
        // PE32+ (0x20B) keeps the directory count at 108 and the directories at 112; PE32 (0x10B)
        // keeps them at 92 and 96.
        if (magic == 0x20B) {
            directories = optional + 112;
            directory_count = file.U32(optional + 108);
        } else if (magic == 0x10B) {
            directories = optional + 96;
            directory_count = file.U32(optional + 92);
        } else {
            throw file.Error("unknown optional header");
        }
        constexpr std::uint32_t kResourceDirectory = 2;
        // Each directory is 8 bytes, an address then a size, so the resource directory's address
        // lies at directories + 16.
        if (directory_count <= kResourceDirectory) throw file.Error("the module has no resources");
        resource_rva_ = file.U32(directories + 8 * kResourceDirectory);
        if (resource_rva_ == 0) throw file.Error("the module has no resources");

        // The section table follows the optional header by the size the COFF header states, not by
        // a fixed size, and each section header is 40 bytes.
        const std::uint64_t section_table = optional + optional_size;
        for (std::uint16_t i = 0; i < section_count; ++i) {
            const std::uint64_t header = section_table + 40ull * i;
            // Reads the virtual size at +8, the virtual address at +12, the raw size at +16 and
            // the raw offset at +20, in the order of Section's fields.
            sections_.push_back({file.U32(header + 12), file.U32(header + 8), file.U32(header + 16),
                                 file.U32(header + 20)});
        }
    }

    // The file offset of a relative virtual address that the file holds.
    std::uint64_t Offset(std::uint64_t rva) const {
        for (const Section& s : sections_) {
            // Only the raw size counts, so an address in the part of a section the file does not
            // store throws. Example: with a virtual address of 0x1000, raw size 0x200 and raw
            // offset 0x400, rva 0x1180 maps to 0x580. Writing the test as a subtraction avoids
            // overflow.
            if (rva >= s.virtual_address && rva - s.virtual_address < s.raw_size) {
                return s.raw_offset + (rva - s.virtual_address);
            }
        }
        throw file_.Error("an address points outside the file's sections");
    }

    // The resource tree's offsets count from its root.
    std::uint64_t ResourceOffset(std::uint32_t offset) const { return Offset(std::uint64_t(resource_rva_) + offset); }

private:
    const FileBytes& file_;
    std::uint32_t resource_rva_ = 0;
    std::vector<Section> sections_;
};

constexpr std::uint32_t kHighBit = 0x80000000u;

// A directory entry's name, if it has one rather than a number.
std::string EntryName(const FileBytes& file, const PeImage& image, std::uint32_t name_field) {
    // With its high bit cleared, a named entry's field is the offset of a 16-bit length followed
    // by that many UTF-16 units; any unit outside ASCII becomes '?'.
    const std::uint64_t at = image.ResourceOffset(name_field & ~kHighBit);
    const std::uint16_t length = file.U16(at);
    std::string name;
    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint16_t unit = file.U16(at + 2 + 2ull * i);
        name += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return name;
}

// The entry of a directory that matches, as its (offset, is a directory)
// field; 0 when none matches.
template <typename Matches>
std::uint32_t FindEntry(const FileBytes& file, const PeImage& image, std::uint32_t directory, Matches&& matches) {
    const std::uint64_t at = image.ResourceOffset(directory);
    // The directory header's counts of named and numbered entries, at +12 and +14, are summed. The
    // 8-byte entries start at +16, each a name or id followed by an offset, and the first match
    // wins.
    const std::uint32_t count = std::uint32_t(file.U16(at + 12)) + file.U16(at + 14);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t entry = at + 16 + 8ull * i;
        if (matches(file.U32(entry))) return file.U32(entry + 4);
    }
    return 0;
}

// The offset of the subdirectory an entry points to.
std::uint32_t Subdirectory(const FileBytes& file, std::uint32_t entry, const std::string& what) {
    if (entry == 0) throw file.Error("no " + what);
    // An entry that leads to a further level must have its high bit set; its low bits are the
    // offset of the subdirectory.
    if ((entry & kHighBit) == 0) throw file.Error("malformed resource tree at " + what);
    return entry & ~kHighBit;
}

}  // namespace

std::vector<std::uint8_t> ReadPeResource(const std::string& path, const std::string& type_name, std::uint16_t id,
                                         std::uint16_t language) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw std::runtime_error("cannot read the resources of '" + path + "': cannot open the file");
    const FileBytes file(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(stream), {}), path);
    const PeImage image(file);

    // Three levels: type, then id, then language, then the data entry.
    const std::string type_text = "resource of type \"" + type_name + "\"";
    const std::string id_text = type_text + " and id " + std::to_string(id);
    const std::string language_text = id_text + " in language " + std::to_string(language);
    // The type level matches only named entries, so a type stored under a number is never found.
    const std::uint32_t by_type = Subdirectory(file, FindEntry(file, image, 0, [&](std::uint32_t name) {
        return (name & kHighBit) != 0 && EntryName(file, image, name) == type_name;
    }), type_text);
    const std::uint32_t by_id = Subdirectory(file, FindEntry(file, image, by_type, [&](std::uint32_t name) {
        // The id and language levels match only numbered entries, compared with the requested
        // numbers.
        return (name & kHighBit) == 0 && name == id;
    }), id_text);
    const std::uint32_t data_entry = FindEntry(file, image, by_id, [&](std::uint32_t name) {
        return (name & kHighBit) == 0 && name == language;
    });
    if (data_entry == 0) throw file.Error("no " + language_text);
    // The last level must lead to a data entry, which is marked by a clear high bit.
    if ((data_entry & kHighBit) != 0) throw file.Error("malformed resource tree at " + language_text);

    const std::uint64_t entry = image.ResourceOffset(data_entry);
    // The data entry's address is relative to the image, not to the resource tree, so it goes
    // through Offset; Slice then bounds-checks the size.
    const std::uint32_t data_rva = file.U32(entry);
    const std::uint32_t size = file.U32(entry + 4);
    return file.Slice(image.Offset(data_rva), size);
}
