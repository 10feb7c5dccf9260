/*
 * Runs a child program with posix_spawn and returns its exit status and everything it printed. The
 * given NAME=VALUE entries are merged into this process's environment, and standard output is
 * captured in a temporary file. Standard error goes either to a second temporary file, read after
 * the child exits, or to the raw slave side of a pseudo-terminal, whose master is drained while
 * the child runs. When the terminal or the spawn fails, it throws std::runtime_error after closing
 * what it opened.
 */
#include "tests/tools/process_runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The process environment as a null-terminated array, declared here for the loop that copies it.
extern char** environ;

namespace {

// Output goes to unnamed files rather than pipes, so that a program that
// prints a lot cannot block on a full pipe.
std::string ReadAll(std::FILE* file) {
    // The child wrote through a descriptor that shares this file's position, so reading must start
    // again from the beginning.
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    return text;
}

// The name is the text before the first '='; an entry without one is all name.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Everything the master side of a pseudo-terminal has to give now.
void DrainTerminal(int master, std::string& text) {
    // The master is non-blocking, so read returns −1 once nothing is buffered and the loop ends
    // instead of waiting. The loop also ends on 0 or on an error after the slave closes.
    char buffer[4096];
    ssize_t count;
    while ((count = read(master, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(count));
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         ErrorOutput error_output) {
    std::vector<std::string> env_entries;
    for (char** e = environ; *e != nullptr; ++e) {
        bool replaced = false;
        // An inherited variable is dropped if any added entry has its name. The added entries are
        // appended afterwards, so each name appears once and takes the new value.
        for (const std::string& added : environment) replaced = replaced || NameOf(added) == NameOf(*e);
        if (!replaced) env_entries.push_back(*e);
    }
    env_entries.insert(env_entries.end(), environment.begin(), environment.end());

    std::vector<char*> argv, envp;
    // posix_spawn takes non-const char pointers. The strings stay alive in `arguments` and
    // `env_entries` until the call returns.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env_entries) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // A terminal that passes every byte as it is written (no "\r\n" for "\n").
    int master = -1, slave = -1;
    if (error_output == ErrorOutput::Terminal) {
        termios raw{};
        cfmakeraw(&raw);
        // openpty applies the raw settings to the slave, which the child will see as its standard
        // error.
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
            throw std::runtime_error(std::string("cannot open a pseudo-terminal: ") + std::strerror(errno));
        }
        // Without O_NONBLOCK, draining would block on an empty terminal and the wait loop could
        // never notice that the child had exited.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, slave >= 0 ? slave : fileno(err), STDERR_FILENO);
    // The child must not keep the master, which only this process reads.
    if (master >= 0) posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the slave, so afterwards only the child holds it.
    if (slave >= 0) close(slave);
    if (spawned != 0) {
        std::fclose(out);
        std::fclose(err);
        if (master >= 0) close(master);
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));
    }
    ProcessResult result;
    int status = 0;
    if (master >= 0) {
        // Read as it comes, so that the program never waits on a full terminal.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            DrainTerminal(master, result.err);
            usleep(1000);
        }
        // One last drain collects whatever the child wrote between the final poll and its exit.
        DrainTerminal(master, result.err);
        close(master);
    } else {
        waitpid(pid, &status, 0);
        result.err = ReadAll(err);
    }

    // A child killed by a signal has no exit status and reports −1.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(out);
    std::fclose(out);
    std::fclose(err);
    return result;
}
