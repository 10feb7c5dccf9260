// The host's registration callback: what an effect hands over when its
// PluginDataEntryFunction2 runs, recorded as text and numbers.
#pragma once

#include <string>

#include "host/host_api.h"
#include "host/module_entries.h"

struct Registration {
    // What the callback returns to the module.
    PF_Err reply = PF_Err_NONE;
    // How often it was called, and the host's opaque pointer it was handed.
    int calls = 0;
    PF_PluginDataPtr host_data = nullptr;
    std::string display_name, match_name, category, entry_point_name, support_address;
    A_long kind = 0, api_version = 0, api_subversion = 0, reserved_info = 0;
};

// Calls the registration entry with a callback that records into
// `registration` and returns its `reply`; `registration` itself is the host's
// opaque pointer. Returns what the entry returned. A null text is recorded
// as "(null)".
PF_Err CallRegistration(PluginDataEntryFn entry, Registration& registration, const char* host_name);
