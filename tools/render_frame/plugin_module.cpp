#include "tools/render_frame/plugin_module.h"

#include <filesystem>
#include <stdexcept>

#include <dlfcn.h>

PluginModule::PluginModule(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        throw std::runtime_error("cannot load module '" + path_ + "': no such file");
    }
    // A path without a slash would send dlopen searching the library path.
    const std::string load_path = path_.find('/') == std::string::npos ? "./" + path_ : path_;
    // Local: two modules loaded one after the other must not see each
    // other's symbols. Now: a missing symbol should fail here, not mid-render.
    handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw std::runtime_error("cannot load module '" + path_ + "': " + (reason ? reason : "unknown error"));
    }
}

PluginModule::~PluginModule() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* PluginModule::FindEntry(const std::string& name) const {
    dlerror();
    return dlsym(handle_, name.c_str());
}
