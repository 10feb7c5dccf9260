// What Ctrl-C, SIGTERM and SIGHUP do to a running render: the output's
// temporary file, if one exists, is removed, and the tool exits at once with
// the status a shell reports for the signal (130, 143, 129).
#pragma once

#include <functional>

// Installs the handlers; once, at the start of a render.
void InstallInterruptCleanup();

// Names the one file to remove on such a signal; null for none. The name
// must outlive its registration.
void RemoveOnInterrupt(const char* path);

// Runs `step` with the three signals held back, so that a file and its
// registration come and go together.
void WithInterruptsHeld(const std::function<void()>& step);
