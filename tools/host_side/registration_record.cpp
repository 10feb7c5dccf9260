/*
 * Runs an effect's registration entry with a recording callback. CallRegistration hands over the
 * Registration itself as the host's opaque pointer. RecordRegistration casts it back, counts the
 * call, overwrites every text and number with what it was given and returns the preset reply.
 */
#include "tools/host_side/registration_record.h"

namespace {

std::string Text(const A_u_char* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : "(null)";
}

PF_Err RecordRegistration(PF_PluginDataPtr host_data, const A_u_char* name, const A_u_char* match_name,
                          const A_u_char* category, const A_u_char* entry_point_name, A_long kind,
                          A_long api_version, A_long api_subversion, A_long reserved_info,
                          const A_u_char* support_url) {
    // This cast holds only because CallRegistration passed a Registration as host_data.
    Registration& r = *reinterpret_cast<Registration*>(host_data);
    ++r.calls;
    r.host_data = host_data;
    r.display_name = Text(name);
    r.match_name = Text(match_name);
    r.category = Text(category);
    r.entry_point_name = Text(entry_point_name);
    r.kind = kind;
    r.api_version = api_version;
    r.api_subversion = api_subversion;
    r.reserved_info = reserved_info;
    r.support_address = Text(support_url);
    return r.reply;
}

}  // namespace

PF_Err CallRegistration(PluginDataEntryFn entry, Registration& registration, const char* host_name) {
    return entry(reinterpret_cast<PF_PluginDataPtr>(&registration), RecordRegistration, nullptr, host_name, "1.0");
}
