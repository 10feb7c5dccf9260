// The built tool and modules the tool tests run, where CMake put them.
#pragma once

#include <string>
#include <vector>

#include "tests/tools/process_runner.h"

inline const std::string kTool = RENDER_FRAME_TOOL;
inline const std::string kVarnholtModule = VARNHOLT_MODULE;
inline const std::string kQuenlorModule = QUENLOR_MODULE;
inline const std::string kFaultyModule = FAULTY_MODULE;
inline const std::string kEntrylessModule = ENTRYLESS_MODULE;
inline const std::string kWindowsPluginDir = WINDOWS_PLUGIN_DIR;
// The sample pair the README shows (docs/samples/).
inline const std::string kSampleSource = std::string(SAMPLES_DIR) + "/source.png";
inline const std::string kSampleReference = std::string(SAMPLES_DIR) + "/reference.png";

// Runs the tool with these arguments and extra environment entries.
inline ProcessResult RunTool(std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
    arguments.insert(arguments.begin(), kTool);
    return RunProcess(arguments, environment);
}
