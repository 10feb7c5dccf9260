#include "shell/pipl_encoding.h"

#include <stdexcept>
#include <string>

#include "shell/shell_constants.h"

namespace {

constexpr std::uint16_t kPiplVersionMajor = 2;
constexpr std::uint16_t kPiplVersionMinor = 0;
constexpr std::uint16_t kEffectInfoFlags = 0;

// A four-character code is the big-endian number of its characters, stored
// little-endian, so its characters appear reversed in the file.
constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

// Zeros that bring a stretch of `length` bytes up to a multiple of four.
constexpr std::size_t PaddingAfter(std::size_t length) { return (4 - length % 4) % 4; }

class PiplWriter {
public:
    void U16(std::uint16_t value) {
        bytes_.push_back(std::uint8_t(value));
        bytes_.push_back(std::uint8_t(value >> 8));
    }
    void U32(std::uint32_t value) {
        U16(std::uint16_t(value));
        U16(std::uint16_t(value >> 16));
    }
    void Byte(std::uint8_t value) { bytes_.push_back(value); }
    void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

    // Every property: vendor, key, id 0, the length of its data, the data,
    // then zeros up to a multiple of four counted from the data's start,
    // which the length counts only where the data's own form includes them.
    template <typename WriteData>
    void Property(const char (&key)[5], WriteData&& write_data) {
        U32(FourCharCode("8BIM"));
        U32(FourCharCode(key));
        U32(0);
        const std::size_t length_at = bytes_.size();
        U32(0);
        const std::size_t data_at = bytes_.size();
        write_data(*this);
        const std::size_t length = bytes_.size() - data_at;
        for (int i = 0; i < 4; ++i) bytes_[length_at + i] = std::uint8_t(length >> (8 * i));
        Zeros(PaddingAfter(length));
    }

    // A count byte, the characters, zeros to a multiple of four, all counted.
    void CountedText(const char (&key)[5], std::string_view text) {
        if (text.size() > 255) throw std::length_error("PiPL text longer than 255 characters: " + std::string(text));
        Property(key, [&](PiplWriter& w) {
            w.Byte(std::uint8_t(text.size()));
            w.Text(text);
            w.Zeros(PaddingAfter(1 + text.size()));
        });
    }

    // The characters, a terminating zero, zeros to a multiple of four, all counted.
    void TerminatedText(const char (&key)[5], std::string_view text) {
        Property(key, [&](PiplWriter& w) {
            w.Text(text);
            w.Byte(0);
            w.Zeros(PaddingAfter(text.size() + 1));
        });
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> EncodePipl(std::string_view display_name, std::string_view match_name) {
    constexpr std::uint32_t kPropertyCount = 13;
    PiplWriter w;
    w.U16(1);  // reserved
    w.U32(0);  // list version
    w.U32(kPropertyCount);

    w.Property("kind", [](PiplWriter& p) { p.U32(std::uint32_t(kEffectKind)); });
    w.CountedText("name", display_name);
    w.CountedText("catg", kCategory);
    w.TerminatedText("8664", kEntryPointName);
    w.Property("ePVR", [](PiplWriter& p) { p.U16(kPiplVersionMajor), p.U16(kPiplVersionMinor); });
    w.Property("eSVR", [](PiplWriter& p) { p.U16(kApiVersion), p.U16(kApiSubversion); });
    w.Property("eVER", [](PiplWriter& p) { p.U32(kEffectVersion); });
    // Two bytes of data; the padding after them is not counted.
    w.Property("eINF", [](PiplWriter& p) { p.U16(kEffectInfoFlags); });
    w.Property("eGLO", [](PiplWriter& p) { p.U32(std::uint32_t(kOutFlags)); });
    w.Property("eGL2", [](PiplWriter& p) { p.U32(std::uint32_t(kOutFlags2)); });
    w.CountedText("eMNA", match_name);
    w.Property("aeFL", [](PiplWriter& p) { p.U32(std::uint32_t(kReservedInfo)); });
    w.CountedText("eURL", kSupportAddress);
    return w.Take();
}
