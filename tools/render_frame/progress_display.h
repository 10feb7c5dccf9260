// Progress on long work, for a person watching: when standard error is a
// terminal, one line says which stage the tool is in (reading, rendering,
// writing) and how far it got, rewritten in place at most ten times a
// second and cleared before the tool says anything else. When standard
// error is not a terminal it shows nothing, so that scripts and tests see
// only the one-line errors and the exit status.
#pragma once

#include <chrono>
#include <string>

class ProgressDisplay {
public:
    // The display on this process's standard error. Made on first use,
    // which must come before anything redirects standard error.
    static ProgressDisplay& OnStandardError();

    // A new stage: `total` rows to go, or 0 when the total is unknown.
    void Stage(const std::string& name, long total);
    // Rows done so far in the current stage.
    void Rows(long done);
    // Removes the line.
    void Clear();

private:
    ProgressDisplay();
    void Show(bool now);

    int fd_ = -1;  // a copy of standard error's descriptor; -1 when not a terminal
    std::string stage_;
    long total_ = 0;
    long done_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point stage_start_;
    std::chrono::steady_clock::time_point last_shown_;
};
