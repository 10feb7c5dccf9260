// The bytes of the PiPL resource, through which the host learns about an
// effect without running its code. Written at build time, from the effect's
// two names and the shell's constants.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Resource type "PIPL", this id, language 1033 (English, United States).
constexpr int kPiplResourceId = 16000;

std::vector<std::uint8_t> EncodePipl(std::string_view display_name, std::string_view match_name);
