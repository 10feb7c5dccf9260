// Memory that faults when touched: an image whose pixels lie there proves,
// by not crashing, that a routine never read it.
#pragma once

#include <cstddef>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

class UnreadableMemory {
public:
    explicit UnreadableMemory(std::size_t bytes) : bytes_(bytes) {
#ifdef _WIN32
        data_ = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
#else
        data_ = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data_ == MAP_FAILED) data_ = nullptr;
#endif
    }
    ~UnreadableMemory() {
        if (data_ == nullptr) return;
#ifdef _WIN32
        VirtualFree(data_, 0, MEM_RELEASE);
#else
        munmap(data_, bytes_);
#endif
    }
    UnreadableMemory(const UnreadableMemory&) = delete;
    UnreadableMemory& operator=(const UnreadableMemory&) = delete;

    // Null if the system refused the mapping.
    void* data() const { return data_; }

private:
    void* data_ = nullptr;
    std::size_t bytes_;
};
