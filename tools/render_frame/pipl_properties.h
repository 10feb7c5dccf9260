// The properties of a PiPL resource, through which the host learns about an
// effect without running it: a 10-byte header (reserved 16-bit word, list
// version, property count), then each property as vendor code, key, id and
// data length, its data, and zeros up to a multiple of four bytes. Codes
// are big-endian numbers stored little-endian, so "kind" lies in the file
// as "dnik".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PiplProperty {
    std::string vendor;  // "8BIM"
    std::string key;     // "kind", "name", "eMNA", ...
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;  // as long as its length field says
};

// Throws std::runtime_error when the bytes are not a property list.
std::vector<PiplProperty> ParsePipl(const std::vector<std::uint8_t>& bytes);

// A property's data read as one value; each throws std::runtime_error when
// the data does not hold one.
std::string CountedText(const PiplProperty& property);     // count byte, then the characters
std::string TerminatedText(const PiplProperty& property);  // characters up to a zero byte
std::uint32_t Word32(const PiplProperty& property);
std::uint16_t Word16(const PiplProperty& property, int index);
std::string CodeText(const PiplProperty& property);  // a four-character code

// "name  display name  "Varnholt"": the key, what it means, and its value as
// its key calls for (unknown keys as hexadecimal bytes).
std::string DescribePiplProperty(const PiplProperty& property);
