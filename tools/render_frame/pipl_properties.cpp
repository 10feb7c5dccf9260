/*
 * Parses a PiPL property list into PiplProperty records and turns their data into text. ParsePipl
 * reads the count from the header, then walks the properties in order, copying each one's data and
 * stepping over its padding. The value readers check the data's length before they read it and
 * throw when it does not fit. DescribePiplProperty names a key from kMeanings and formats its
 * value in the form ValueText picks by key, falling back to hexadecimal bytes.
 */
#include "tools/render_frame/pipl_properties.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "tools/render_frame/host_names.h"

namespace {

// Little-endian; the caller must have checked that four bytes are present.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::runtime_error Malformed(const std::string& problem) {
    return std::runtime_error("malformed PiPL resource: " + problem);
}

std::runtime_error BadValue(const PiplProperty& property, const std::string& expected) {
    return std::runtime_error("PiPL property '" + property.key + "' does not hold " + expected);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string HexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    // A property with no data shows as "(no data)".
    return text.empty() ? "(no data)" : text;
}

struct KeyMeaning {
    const char* key;
    const char* meaning;
};

constexpr KeyMeaning kMeanings[] = {
    {"kind", "kind"},         {"name", "display name"},      {"catg", "category"},
    {"8664", "x64 entry point"}, {"ePVR", "PiPL version"},   {"eSVR", "API version"},
    {"eVER", "effect version"}, {"eINF", "effect info flags"}, {"eGLO", "global flags"},
    {"eGL2", "second global flags"}, {"eMNA", "match name"}, {"aeFL", "reserved info"},
    {"eURL", "support address"},
};

// When the data does not fit its key's form, the reader throws, so the description fails instead
// of printing raw bytes.
std::string ValueText(const PiplProperty& p) {
    const std::string& k = p.key;
    if (k == "kind") return Quoted(CodeText(p));
    if (k == "name" || k == "catg" || k == "eMNA" || k == "eURL") return Quoted(CountedText(p));
    if (k == "8664") return Quoted(TerminatedText(p));
    if (k == "ePVR" || k == "eSVR") return std::to_string(Word16(p, 0)) + "." + std::to_string(Word16(p, 1));
    if (k == "eVER") return DescribeVersion(Word32(p));
    if (k == "eINF") return std::to_string(Word16(p, 0));
    if (k == "eGLO") return DescribeOutFlags(static_cast<PF_OutFlags>(Word32(p)));
    if (k == "eGL2") return DescribeOutFlags2(static_cast<PF_OutFlags2>(Word32(p)));
    if (k == "aeFL") return std::to_string(Word32(p));
    return HexBytes(p.data);
}

}  // namespace

std::vector<PiplProperty> ParsePipl(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kHeaderSize = 10;
    constexpr std::size_t kPropertyHeaderSize = 16;
    if (bytes.size() < kHeaderSize) throw Malformed("shorter than its header");
    // The count sits at offset 6, after the 16-bit reserved word and the 32-bit list version.
    const std::uint32_t count = U32At(bytes, 6);
    std::vector<PiplProperty> properties;
    std::size_t at = kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string which = "property " + std::to_string(i + 1) + " of " + std::to_string(count);
        // at never passes the end, since it is clamped below, so these subtractions cannot wrap.
        if (bytes.size() - at < kPropertyHeaderSize) throw Malformed(which + " starts past the end");
        PiplProperty property;
        property.vendor = FourCharCode(U32At(bytes, at));
        property.key = FourCharCode(U32At(bytes, at + 4));
        property.id = U32At(bytes, at + 8);
        const std::uint32_t length = U32At(bytes, at + 12);
        const std::size_t data = at + kPropertyHeaderSize;
        if (bytes.size() - data < length) throw Malformed(which + " ('" + property.key + "') runs past the end");
        property.data.assign(bytes.begin() + data, bytes.begin() + data + length);
        properties.push_back(std::move(property));
        // The next property starts at a multiple of four after the data;
        // the last one's padding may be cut off.
        const std::size_t padded = (std::size_t(length) + 3) / 4 * 4;
        // Example: a length of 5 pads to 8, so the next property starts 24 bytes after this one's
        // start. The clamp keeps at at the end when the last property's padding is cut off.
        at = std::min(bytes.size(), data + padded);
    }
    return properties;
}

std::string CountedText(const PiplProperty& property) {
    // The count byte must be less than the data's size, so that every counted character is
    // present: {3,'a','b','c'} gives "abc", while {4,'a','b','c'} throws.
    if (property.data.empty() || property.data[0] >= property.data.size()) throw BadValue(property, "counted text");
    return std::string(property.data.begin() + 1, property.data.begin() + 1 + property.data[0]);
}

std::string TerminatedText(const PiplProperty& property) {
    for (std::size_t i = 0; i < property.data.size(); ++i) {
        // Stops at the first zero byte; data without one throws.
        if (property.data[i] == 0) return std::string(property.data.begin(), property.data.begin() + i);
    }
    throw BadValue(property, "terminated text");
}

std::uint32_t Word32(const PiplProperty& property) {
    if (property.data.size() < 4) throw BadValue(property, "a 32-bit value");
    return U32At(property.data, 0);
}

std::uint16_t Word16(const PiplProperty& property, int index) {
    // Index 1 reads bytes 2 and 3, little-endian.
    const std::size_t at = std::size_t(index) * 2;
    if (property.data.size() < at + 2) throw BadValue(property, "two 16-bit values");
    return std::uint16_t(property.data[at] | property.data[at + 1] << 8);
}

std::string CodeText(const PiplProperty& property) { return FourCharCode(Word32(property)); }

std::string DescribePiplProperty(const PiplProperty& property) {
    std::string meaning = "(unknown to this host)";
    for (const KeyMeaning& known : kMeanings) {
        if (property.key == known.key) meaning = known.meaning;
    }
    // Pads the meaning to 22 characters, or adds one space when it is longer, so that the values
    // line up.
    meaning.resize(std::max<std::size_t>(meaning.size() + 1, 22), ' ');
    std::string line = property.key + "  " + meaning + ValueText(property);
    // The vendor is shown only when it is not "8BIM".
    if (property.vendor != "8BIM") line += "  (vendor '" + property.vendor + "')";
    return line;
}
