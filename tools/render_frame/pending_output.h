// An output file that appears under its name only when it is complete. It is
// written to a temporary file beside the target, in the same directory so
// that the final rename is atomic, and removed unless committed: a failed
// or interrupted write never leaves a partial file under the target's name,
// and Ctrl-C, SIGTERM or SIGHUP remove the temporary file too (once
// InstallInterruptCleanup has run).
#pragma once

#include <string>

class PendingOutput {
public:
    // Creates the temporary file; throws std::runtime_error when the
    // target's directory does not exist or cannot be written.
    explicit PendingOutput(std::string target);
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Where to write meanwhile.
    const std::string& temporary_path() const { return temporary_; }

    // Renames the temporary file to the target, replacing any file there.
    void Commit();

private:
    std::string target_;
    std::string temporary_;
    bool committed_ = false;
};

// Throws std::runtime_error when `target`'s directory is missing, so that a
// render can fail before doing its work rather than after.
void CheckOutputDirectory(const std::string& target);
