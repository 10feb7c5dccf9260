/*
 * Turns host numbers into readable text for messages. Known commands and errors get their names
 * from switch tables. Flag words list each named bit that is set and show any leftover bits in
 * hex. The version word is split into two fields. Both flag describers share one template that
 * walks a table of bit and name pairs.
 */
#include "tools/render_frame/host_names.h"

#include <cstdio>
#include <utility>

namespace {

// Always eight hex digits with upper-case letters, so 5 becomes 0x00000005.
std::string Hex32(A_u_long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

template <std::size_t N>
std::string DescribeFlags(A_u_long flags, const std::pair<A_u_long, const char*> (&names)[N]) {
    std::string names_text;
    // Starts as every set bit and loses each named one, so only unnamed bits remain: flags 0x05
    // with only 0x01 named gives 0x00000005 (name | 0x00000004).
    A_u_long unnamed = flags;
    for (const auto& [bit, name] : names) {
        if ((flags & bit) == 0) continue;
        names_text += (names_text.empty() ? "" : " | ") + std::string(name);
        unnamed &= ~bit;
    }
    if (unnamed != 0) names_text += (names_text.empty() ? "" : " | ") + Hex32(unnamed);
    // Only a zero word leaves the parentheses out, since any set bit adds a name or a number: 0
    // gives 0x00000000.
    return Hex32(flags) + (names_text.empty() ? "" : " (" + names_text + ")");
}

}  // namespace

std::string CommandName(PF_Cmd cmd) {
    switch (cmd) {
        case PF_Cmd_ABOUT: return "PF_Cmd_ABOUT (0)";
        case PF_Cmd_GLOBAL_SETUP: return "PF_Cmd_GLOBAL_SETUP (1)";
        case PF_Cmd_GLOBAL_SETDOWN: return "PF_Cmd_GLOBAL_SETDOWN (3)";
        case PF_Cmd_PARAMS_SETUP: return "PF_Cmd_PARAMS_SETUP (4)";
        case PF_Cmd_RENDER: return "PF_Cmd_RENDER (11)";
        case PF_Cmd_SMART_PRE_RENDER: return "PF_Cmd_SMART_PRE_RENDER (23)";
        case PF_Cmd_SMART_RENDER: return "PF_Cmd_SMART_RENDER (24)";
        default: return "command " + std::to_string(cmd);
    }
}

std::string ErrorName(PF_Err err) {
    const std::string number = std::to_string(err);
    switch (err) {
        case PF_Err_NONE: return number + " (PF_Err_NONE)";
        case PF_Err_OUT_OF_MEMORY: return number + " (PF_Err_OUT_OF_MEMORY)";
        case PF_Err_INTERNAL_STRUCT_DAMAGED: return number + " (PF_Err_INTERNAL_STRUCT_DAMAGED)";
        case PF_Err_BAD_CALLBACK_PARAM: return number + " (PF_Err_BAD_CALLBACK_PARAM)";
        default: return number;
    }
}

std::string DescribeOutFlags(PF_OutFlags flags) {
    static constexpr std::pair<A_u_long, const char*> kNames[] = {
        {PF_OutFlag_DEEP_COLOR_AWARE, "PF_OutFlag_DEEP_COLOR_AWARE"},
    };
    return DescribeFlags(static_cast<A_u_long>(flags), kNames);
}

std::string DescribeOutFlags2(PF_OutFlags2 flags) {
    static constexpr std::pair<A_u_long, const char*> kNames[] = {
        {PF_OutFlag2_SUPPORTS_SMART_RENDER, "PF_OutFlag2_SUPPORTS_SMART_RENDER"},
        {PF_OutFlag2_FLOAT_COLOR_AWARE, "PF_OutFlag2_FLOAT_COLOR_AWARE"},
        {PF_OutFlag2_SUPPORTS_THREADED_RENDERING, "PF_OutFlag2_SUPPORTS_THREADED_RENDERING"},
    };
    return DescribeFlags(static_cast<A_u_long>(flags), kNames);
}

std::string FourCharCode(A_u_long code) {
    std::string text;
    // High byte first, and bytes outside printable ASCII become '?', so 0x41420043 gives "AB?C".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::string DescribeVersion(A_u_long version) {
    // Bits 9 to 18 belong to neither part; 0x00100002 reads as version 2, build 2.
    return Hex32(version) + " (version " + std::to_string(version >> 19) + ", build " +
           std::to_string(version & 0x1FF) + ")";
}
