/*
 * Captures what a library call prints on standard error by pointing descriptor 2 at one shared
 * temporary file during the call. It also condenses error text into a single line. LibraryMessage
 * uses the captured output only when the returned error text has no non-blank lines.
 */
#include "tools/render_frame/library_messages.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        const std::size_t last = line.find_last_not_of(" \t\r");
        // Trims spaces, tabs and carriage returns from both ends, and drops lines left blank.
        if (first != std::string::npos) lines.push_back(line.substr(first, last - first + 1));
    }
    return lines;
}

}  // namespace

std::string RunQuietly(const std::function<void()>& call) {
    // One unnamed file serves every call, emptied before each.
    static std::FILE* const file = std::tmpfile();
    // Flushed first so output buffered before the call reaches the terminal, not the file.
    std::fflush(stderr);
    const int saved = file ? dup(STDERR_FILENO) : -1;
    // With no temporary file, or no spare descriptor, nothing is captured and the result is empty.
    if (saved < 0) {
        call();  // nowhere to keep it: the call runs as it is
        return "";
    }
    const int fd = fileno(file);
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 || dup2(fd, STDERR_FILENO) < 0) {
        close(saved);
        call();
        return "";
    }
    struct Restore {
        int saved;
        // Runs even if `call` throws, so standard error is always put back.
        ~Restore() {
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    } restore{saved};
    call();
    std::fflush(stderr);
    std::string printed;
    char buffer[1024];
    ssize_t count;
    // pread reads from offset 0 without moving the shared file position.
    for (off_t at = 0; (count = pread(fd, buffer, sizeof buffer, at)) > 0; at += count) printed.append(buffer, count);
    return printed;
}

std::string LibraryMessage(const std::string& error_text, const std::string& printed) {
    std::vector<std::string> lines = Lines(error_text);
    if (lines.empty()) lines = Lines(printed);
    if (lines.empty()) return "unknown error";
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool repeated = std::find(kept.begin(), kept.end(), line) != kept.end();
        bool contained = false;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            contained = contained || (lines[j] != line && lines[j].find(line) != std::string::npos);
        }
        // Lines "bad header" and "read failed: bad header" keep only the second. An exact repeat
        // is kept once, since the containment test skips identical lines.
        if (!repeated && !contained) kept.push_back(line);
    }
    std::string message;
    for (const std::string& line : kept) message += (message.empty() ? "" : "; ") + line;
    return message;
}
