// An effect module loaded into this process, as the host loads it: the
// native build of a plug-in, a shared object exporting the plug-in's entries.
#pragma once

#include <string>

class PluginModule {
public:
    // Throws std::runtime_error naming the file when it is missing or does
    // not load.
    explicit PluginModule(std::string path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // The exported function of that name, or null when there is none.
    void* FindEntry(const std::string& name) const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};
