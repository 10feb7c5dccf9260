// Runs a program to its end and keeps what it printed: for tests that drive
// the tool as a user does.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
    int exit_code = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Where the program's standard error goes: a file, or a terminal (the slave
// side of a pseudo-terminal), and either way what it printed comes back.
enum class ErrorOutput { File, Terminal };

// `arguments[0]` is the program. `environment` adds or replaces NAME=VALUE
// entries in this process's environment. Throws std::runtime_error when the
// program cannot be started.
ProcessResult RunProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment = {},
                         ErrorOutput error_output = ErrorOutput::File);
