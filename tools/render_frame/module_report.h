// What the --about and --info modes print about an effect module.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/render_frame/effect_session.h"

// The about text, its carriage returns shown as line breaks.
void PrintAbout(EffectSession& session, std::ostream& out);

// Prints what registration, global setup and parameter setup say, then
// the properties of the PiPL resource in the Windows build of the module.
// Returns where the resource and the running effect disagree; empty when
// they agree. Throws std::runtime_error when the Windows module is missing
// or its resource cannot be read.
std::vector<std::string> PrintModuleInfo(EffectSession& session, const std::string& windows_module,
                                         std::ostream& out);

// Where the preset layout puts the Windows build of a native module:
// build/native/plugins/Name.so has build/windows/plugins/Name.aex.
std::string DefaultWindowsModule(const std::string& native_module);
