// Values the shell hands the host, the same in every effect. The PiPL
// resource is written from these at build time, so registration, global
// setup and the resource cannot disagree.
#pragma once

#include "host/host_api.h"
#include "host/module_entries.h"

constexpr const char kCategory[] = "Corvane";
constexpr const char kEntryPointName[] = "EffectMain";
// Web address handed to the host as the effect's support address.
constexpr const char kSupportAddress[] = "https://corvane.example/support";

constexpr A_long kApiVersion = 13;
constexpr A_long kApiSubversion = 29;
constexpr A_long kReservedInfo = 8;

// The host's packed version word: version 1, subversion 0, fix 0, stage
// development (0), build 7. The version text is its text form.
constexpr A_u_long kEffectVersion = 0x80007;
constexpr const char kVersionText[] = "1.0 development 7";

constexpr PF_OutFlags kOutFlags = PF_OutFlag_DEEP_COLOR_AWARE;
constexpr PF_OutFlags2 kOutFlags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE |
                                    PF_OutFlag2_SUPPORTS_THREADED_RENDERING;
static_assert(kOutFlags == 0x02000000 && kOutFlags2 == 0x08001400, "the flags the host was promised");

// Parameters by the host's index: the host's own input layer comes first.
constexpr PF_ParamIndex kInputLayerIndex = 0;
constexpr PF_ParamIndex kReferenceLayerIndex = 1;
constexpr PF_ParamIndex kAmountIndex = 2;
constexpr A_long kParamCount = 3;

constexpr const char kReferenceLayerName[] = "Reference Layer";
constexpr const char kAmountName[] = "Amount";
constexpr A_long kReferenceLayerId = 2;
constexpr A_long kAmountId = 3;
constexpr PF_ParamValue kAmountMin = 0;
constexpr PF_ParamValue kAmountMax = 100;
constexpr PF_ParamValue kAmountDefault = 100;
// The routines take Amount as a fraction.
constexpr double kAmountDivisor = 100.0;
