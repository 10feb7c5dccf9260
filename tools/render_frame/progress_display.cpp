/*
 * Draws one status line that rewrites itself on a private copy of standard error, made only when
 * that is a terminal. Stage resets the count and clock and draws at once, Rows draws at most once
 * per kInterval, and Clear erases only what was drawn.
 */
#include "tools/render_frame/progress_display.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr auto kInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressDisplay& ProgressDisplay::OnStandardError() {
    static ProgressDisplay display;
    return display;
}

ProgressDisplay::ProgressDisplay() {
    // F_DUPFD_CLOEXEC takes the lowest free descriptor from 3 up and closes it across exec, so a
    // later redirect of descriptor 2 does not move the line.
    if (isatty(STDERR_FILENO)) fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

void ProgressDisplay::Stage(const std::string& name, long total) {
    stage_ = name;
    total_ = total;
    done_ = 0;
    stage_start_ = std::chrono::steady_clock::now();
    Show(true);
}

void ProgressDisplay::Rows(long done) {
    done_ = done;
    Show(false);
}

void ProgressDisplay::Show(bool now) {
    if (fd_ < 0) return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - last_shown_ < kInterval) return;
    last_shown_ = time;
    const double seconds = std::chrono::duration<double>(time - stage_start_).count();
    char line[160];
    if (total_ > 0) {
        // The percent is in integers, so 57 of 180 rows gives 5700/180 = 31%. The \033[K erases
        // whatever a longer earlier line left behind.
        std::snprintf(line, sizeof line, "\rrender_frame: %s, %ld%% (%.0f s)\033[K", stage_.c_str(),
                      done_ * 100 / total_, seconds);
    } else {
        std::snprintf(line, sizeof line, "\rrender_frame: %s, about %ld rows (%.0f s)\033[K", stage_.c_str(), done_,
                      seconds);
    }
    // shown_ stays true once any write has succeeded, so Clear still erases after a later failed
    // write.
    shown_ = write(fd_, line, std::char_traits<char>::length(line)) > 0 || shown_;
}

void ProgressDisplay::Clear() {
    if (fd_ < 0 || !shown_) return;
    static const char kErase[] = "\r\033[K";
    // A failed erase leaves shown_ true, so the next Clear tries again.
    shown_ = write(fd_, kErase, sizeof kErase - 1) < 0;
}
