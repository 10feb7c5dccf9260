/*
 * Creates a hidden temporary file beside an output target, renames it onto the target on Commit,
 * and removes it otherwise. Each change to the file is paired with the matching change to its
 * RemoveOnInterrupt registration: creation with registering, rename or removal with unregistering.
 * Each such pair runs inside one WithInterruptsHeld call.
 */
#include "tools/render_frame/pending_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/render_frame/interrupt_cleanup.h"

namespace {

namespace fs = std::filesystem;

fs::path DirectoryOf(const std::string& target) {
    const fs::path parent = fs::path(target).parent_path();
    // A bare name such as "out.png" has an empty parent, which stands for the current directory.
    return parent.empty() ? fs::path(".") : parent;
}

// mkstemp creates files readable by the owner alone; the output should get
// the permissions any new file of the user gets.
mode_t NewFileMode() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void CheckOutputDirectory(const std::string& target) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw std::runtime_error("cannot write '" + target + "': it is a directory");
    const fs::path directory = DirectoryOf(target);
    if (!fs::is_directory(directory, ec)) {
        throw std::runtime_error("cannot write '" + target + "': no directory '" + directory.string() + "'");
    }
}

PendingOutput::PendingOutput(std::string target) : target_(std::move(target)) {
    CheckOutputDirectory(target_);
    // Hidden and unique: ".name.XXXXXX" beside the target.
    const std::string pattern =
        (DirectoryOf(target_) / ("." + fs::path(target_).filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = -1;
    int error = 0;
    // The file and its removal on Ctrl-C, SIGTERM or SIGHUP come together.
    WithInterruptsHeld([&] {
        fd = mkstemp(name.data());
        // errno is saved at once, before later calls can change it.
        error = errno;
        if (fd < 0) return;
        temporary_ = name.data();
        RemoveOnInterrupt(temporary_.c_str());
    });
    if (fd < 0) {
        throw std::runtime_error("cannot write '" + target_ + "': cannot create a file in '" +
                                 DirectoryOf(target_).string() + "': " + std::strerror(error));
    }
    fchmod(fd, NewFileMode());
    close(fd);
}

PendingOutput::~PendingOutput() {
    // After a commit the temporary file has become the target, so nothing is removed.
    if (committed_) return;
    WithInterruptsHeld([&] {
        std::remove(temporary_.c_str());
        RemoveOnInterrupt(nullptr);
    });
}

void PendingOutput::Commit() {
    int error = 0;
    WithInterruptsHeld([&] {
        // A failed rename leaves the temporary file registered, so the destructor still removes
        // it.
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            error = errno;
            return;
        }
        RemoveOnInterrupt(nullptr);
    });
    if (error != 0) throw std::runtime_error("cannot write '" + target_ + "': " + std::strerror(error));
    committed_ = true;
}
