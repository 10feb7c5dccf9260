// Reading one resource out of a Windows module (a PE file), with the
// standard library alone, so that the Windows build's resources can be read
// on any machine without loading the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the resource of the named type (as "PIPL"), id and language.
// Throws std::runtime_error naming the file when it is missing, not a PE
// file, malformed, or without that resource.
std::vector<std::uint8_t> ReadPeResource(const std::string& path, const std::string& type_name,
                                         std::uint16_t id, std::uint16_t language);
