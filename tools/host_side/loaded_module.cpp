#include "tools/host_side/loaded_module.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

std::runtime_error CannotLoad(const std::string& path, const std::string& reason) {
    return std::runtime_error("cannot load module '" + path + "': " + reason);
}

}  // namespace

#if defined(_WIN32)

LoadedModule::LoadedModule(std::string path) : path_(std::move(path)) {
    std::string windows_path = path_;
    for (char& c : windows_path) c = c == '/' ? '\\' : c;
    handle_ = LoadLibraryA(windows_path.c_str());
    if (handle_ == nullptr) throw CannotLoad(path_, "error " + std::to_string(GetLastError()));
}

LoadedModule::~LoadedModule() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* LoadedModule::FindEntry(const std::string& name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

#else

LoadedModule::LoadedModule(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) throw CannotLoad(path_, "no such file");
    // A path without a slash would send dlopen searching the library path.
    const std::string load_path = path_.find('/') == std::string::npos ? "./" + path_ : path_;
    // Local: two modules loaded one after the other must not see each
    // other's symbols. Now: a missing symbol should fail here, not mid-render.
    handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw CannotLoad(path_, reason ? reason : "unknown error");
    }
}

LoadedModule::~LoadedModule() { dlclose(handle_); }

void* LoadedModule::FindEntry(const std::string& name) const {
    dlerror();
    return dlsym(handle_, name.c_str());
}

#endif
