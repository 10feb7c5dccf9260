// The tool's command line: which mode it runs in and with what.
#pragma once

#include <optional>
#include <string>

#include "host/host_api.h"
#include "tools/render_frame/render_choices.h"

enum class ToolMode { Render, About, Info, Help };

struct OutputSize {
    A_long width = 0;
    A_long height = 0;
};

struct ToolOptions {
    ToolMode mode = ToolMode::Render;
    std::string module_path;
    std::string windows_module_path;  // --info only; empty: next to the native module's build
    std::string source_path;
    std::string reference_path;
    std::string output_path;
    A_long amount = 100;
    std::optional<BitDepth> depth;  // none: the source file's own depth
    RenderPath path = RenderPath::Smart;
    OutputOrigin origin;
    std::optional<OutputSize> size;  // none: the source's size
};

// Throws std::invalid_argument saying what is wrong with the arguments.
ToolOptions ParseCommandLine(int argc, const char* const argv[]);

const char* UsageText();
