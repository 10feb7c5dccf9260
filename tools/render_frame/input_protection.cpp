/*
 * Checks an output path against the inputs by identity on disk. It also refuses an existing
 * regular file whose permissions forbid writing.
 */
#include "tools/render_frame/input_protection.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    // stat follows symbolic links, so a link to an input, or a hard link to it, shares its device
    // and inode and counts as the same file.
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    // Either is missing: the same name is still the same file.
    std::error_code ec;
    // For names not yet on disk, "out.png" and "./out.png" resolve to the same path and still
    // match.
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

}  // namespace

void RefuseOutputOverInputs(const std::string& output,
                            const std::vector<std::pair<std::string, std::string>>& inputs) {
    for (const auto& [option, path] : inputs) {
        if (SameFile(output, path)) {
            throw std::invalid_argument("--output '" + output + "' is the same file as " + option + " '" + path +
                                        "', which it would replace: name another output file");
        }
    }
}

void RefuseProtectedOutput(const std::string& output) {
    struct stat status {};
    if (stat(output.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    const bool protected_file =
        faccessat(AT_FDCWD, output.c_str(), W_OK, AT_EACCESS) != 0 || (status.st_mode & 0222) == 0;
    if (protected_file) {
        char mode[8];
        // Only permission and special bits are shown: st_mode 0100444 prints as 0444.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        throw std::runtime_error("cannot write '" + output + "': the file there is write-protected (mode " + mode +
                                 "), so it is left as it is");
    }
}
