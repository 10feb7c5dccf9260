// render_frame: a stand-in host on the command line. See command_line.cpp
// for the usage, and README.md.
#include <iostream>
#include <new>
#include <stdexcept>

#include "tools/render_frame/command_line.h"
#include "tools/render_frame/effect_session.h"
#include "tools/render_frame/module_report.h"
#include "tools/render_frame/progress_display.h"
#include "tools/render_frame/render_job.h"

namespace {

// Exit statuses: 0 for success, kFailed for a failed run or a report with disagreements, and
// kBadArguments when the command line cannot be parsed.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

int ReportModule(const ToolOptions& options) {
    EffectSession session(options.module_path);
    // The about text is read between GlobalSetup and GlobalSetdown; for the info mode,
    // PrintModuleInfo runs that sequence itself.
    if (options.mode == ToolMode::About) {
        session.GlobalSetup();
        PrintAbout(session, std::cout);
        session.GlobalSetdown();
        return 0;
    }
    // When no Windows module is given, its path is derived from the native module's place in the
    // build layout.
    const std::string windows_module = options.windows_module_path.empty()
                                           ? DefaultWindowsModule(options.module_path)
                                           : options.windows_module_path;
    // The listing goes to standard output; any disagreements go to standard error, one per line,
    // and make the status kFailed.
    const std::vector<std::string> disagreements = PrintModuleInfo(session, windows_module, std::cout);
    if (disagreements.empty()) {
        std::cout << "Registration, global setup and the PiPL resource agree.\n";
        return 0;
    }
    for (const std::string& d : disagreements) std::cerr << "render_frame: " << d << "\n";
    return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    // Made first, before any library call redirects standard error.
    ProgressDisplay& progress = ProgressDisplay::OnStandardError();
    // The order of the handlers matters: invalid_argument and bad_alloc derive from
    // std::exception, so the generic handler must come last or it would take them too. Each
    // handler clears the progress display before writing its message.
    try {
        const ToolOptions options = ParseCommandLine(argc, argv);
        switch (options.mode) {
            case ToolMode::Help: std::cout << UsageText(); return 0;
            case ToolMode::About:
            case ToolMode::Info: return ReportModule(options);
            case ToolMode::Render: RenderImageFiles(options); return 0;
        }
    } catch (const std::invalid_argument& e) {
        progress.Clear();
        std::cerr << "render_frame: " << e.what() << " (render_frame --help shows the usage)\n";
        return kBadArguments;
    } catch (const std::bad_alloc&) {
        progress.Clear();
        std::cerr << "render_frame: not enough memory for the images\n";
        return kFailed;
    } catch (const std::exception& e) {
        progress.Clear();
        std::cerr << "render_frame: " << e.what() << "\n";
        return kFailed;
    }
    // Reached only when the mode is none of the switch's cases.
    return kFailed;
}
