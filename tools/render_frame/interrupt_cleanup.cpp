/*
 * Handles the three interrupt signals. One handler unlinks the registered path and exits.
 * WithInterruptsHeld blocks the signals around a step, so a file and its registration change
 * together.
 */
#include "tools/render_frame/interrupt_cleanup.h"

#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler: only a pointer, set while the signals are held.
const char* volatile g_path_to_remove = nullptr;

extern "C" void RemoveAndExit(int signal_number) {
    // Only unlink and _exit are called, both usable inside a signal handler; a null path skips the
    // unlink.
    if (const char* path = g_path_to_remove) unlink(path);
    _exit(128 + signal_number);
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

}  // namespace

void InstallInterruptCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveAndExit;
    // All three signals stay blocked while the handler runs, so a second Ctrl-C cannot cut it
    // short.
    action.sa_mask = InterruptSignals();
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

void RemoveOnInterrupt(const char* path) { g_path_to_remove = path; }

void WithInterruptsHeld(const std::function<void()>& step) {
    const sigset_t set = InterruptSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &set, &before);
    struct Release {
        sigset_t before;
        // Restores the mask as it was before, even if `step` throws; a signal that arrived
        // meanwhile is delivered then.
        ~Release() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    } release{before};
    step();
}
