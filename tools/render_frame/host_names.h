// The host's names for its command numbers, error codes and capability
// flags, for messages and reports.
#pragma once

#include <string>

#include "host/host_api.h"

// "PF_Cmd_SMART_RENDER (24)"; unknown numbers as "command 99".
std::string CommandName(PF_Cmd cmd);

// "516 (PF_Err_BAD_CALLBACK_PARAM)"; unknown codes as the number alone.
std::string ErrorName(PF_Err err);

// "0x08001400 (PF_OutFlag2_SUPPORTS_SMART_RENDER | ...)", with any bit this
// host has no name for shown as a number.
std::string DescribeOutFlags(PF_OutFlags flags);
std::string DescribeOutFlags2(PF_OutFlags2 flags);

// A four-character code stored as a big-endian number: 0x65464B54 is "eFKT".
std::string FourCharCode(A_u_long code);

// "0x00080007 (version 1, build 7)": the packed version word, of which this
// host reads the version (from bit 19) and the build (bits 0 to 8).
std::string DescribeVersion(A_u_long version);
