// An effect module loaded into this process as a host loads it: a shared
// object natively, a DLL on Windows. Unloaded when this goes.
#pragma once

#include <string>

class LoadedModule {
public:
    // Throws std::runtime_error naming the file when it is missing or does
    // not load.
    explicit LoadedModule(std::string path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // The exported function of that name, or null when there is none.
    void* FindEntry(const std::string& name) const;

    // The system's handle: an HMODULE on Windows.
    void* handle() const { return handle_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};
