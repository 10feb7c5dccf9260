// A stand-in host for the native build: loads a module by path and sends it
// the commands every host would, printing one line per step. Its output is
// compared with the Windows stand-in host's, line for line.
// Usage: native_module_host MODULE.so
#include <pthread.h>

#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tests/module_host/module_session.h"
#include "tools/host_side/loaded_module.h"

namespace {

struct ThreadCall {
    void (*body)(void*);
    void* arg;
};

void* ThreadMain(void* call) {
    const ThreadCall& c = *static_cast<ThreadCall*>(call);
    c.body(c.arg);
    return nullptr;
}

void RunOnSmallStack(void (*body)(void*), void* arg) {
    ThreadCall call{body, arg};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int err = pthread_attr_setstacksize(&attributes, kSmallStackBytes);
    pthread_t thread;
    if (err == 0) err = pthread_create(&thread, &attributes, ThreadMain, &call);
    pthread_attr_destroy(&attributes);
    if (err != 0) throw std::runtime_error(std::string("cannot start a thread: ") + std::strerror(err));
    pthread_join(thread, nullptr);
}

template <typename Fn>
Fn Entry(const LoadedModule& module, const std::string& name) {
    void* const address = module.FindEntry(name);
    if (address == nullptr) throw std::runtime_error("no entry " + name);
    return reinterpret_cast<Fn>(address);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " MODULE.so\n";
        return 2;
    }
    try {
        const LoadedModule module(argv[1]);
        const Registration registration =
            RegisterModule(Entry<PluginDataEntryFn>(module, kPluginDataEntryName), std::cout);
        // The command entry by the name that registration gave.
        SendCommands(Entry<EffectMainFn>(module, registration.entry_point_name), RunOnSmallStack, std::cout);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "FAILED: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
