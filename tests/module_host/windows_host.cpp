// A stand-in host for the Windows build, run under wine: loads a module as
// the host application does, checks what it finds against the PiPL resource
// and the registration call, and sends the commands every host would,
// printing one line per step. Its output is compared with the native stand-in
// host's, line for line.
// Usage: windows_module_host MODULE.aex
#include <malloc.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tests/module_host/module_session.h"
#include "tools/host_side/loaded_module.h"

namespace {

constexpr int kPiplResourceId = 16000;

std::string LastError(const std::string& what) {
    return what + " failed with error " + std::to_string(GetLastError());
}

struct ThreadCall {
    void (*body)(void*);
    void* arg;
};

// Wine gives every thread at least 1 MiB of stack, whatever was asked for:
// what lies beyond the budget is taken before the body runs, so that the body
// has no more under wine than on Windows.
DWORD WINAPI ThreadMain(LPVOID call) {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    const auto here = reinterpret_cast<ULONG_PTR>(&low);
    if (here - low > kSmallStackBytes) {
        volatile char* const beyond_budget = static_cast<char*>(_alloca(here - low - kSmallStackBytes));
        beyond_budget[0] = 0;
    }
    const ThreadCall& c = *static_cast<ThreadCall*>(call);
    c.body(c.arg);
    return 0;
}

void RunOnSmallStack(void (*body)(void*), void* arg) {
    ThreadCall call{body, arg};
    const HANDLE thread =
        CreateThread(nullptr, kSmallStackBytes, ThreadMain, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) throw std::runtime_error(LastError("CreateThread"));
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// An entry found by name must be the one found by its ordinal.
FARPROC Entry(HMODULE module, const char* name, WORD ordinal) {
    const FARPROC by_name = GetProcAddress(module, name);
    const FARPROC by_ordinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    if (by_name == nullptr) throw std::runtime_error(LastError(std::string("GetProcAddress of ") + name));
    if (by_ordinal != by_name) {
        throw std::runtime_error(std::string(name) + " is not the export of ordinal " + std::to_string(ordinal));
    }
    return by_name;
}

template <typename Fn>
Fn As(FARPROC address) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

// The texts of the PiPL that the host reads before it runs any of the module's code.
struct PiplTexts {
    std::string name, match_name, entry_point_name;
};

PiplTexts ReadPipl(const unsigned char* data, std::size_t size) {
    auto u32 = [&](std::size_t at) {
        if (at + 4 > size) throw std::runtime_error("PiPL ends early");
        return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
               std::uint32_t(data[at + 3]) << 24;
    };
    if (size < 10 || data[0] != 1 || data[1] != 0) throw std::runtime_error("PiPL header is wrong");
    PiplTexts texts;
    const std::uint32_t count = u32(6);
    std::size_t at = 10;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = u32(at + 12);  // also proves the property's head is there
        const std::string vendor(data + at, data + at + 4);
        // Four-character codes are stored reversed.
        const std::string key(std::make_reverse_iterator(data + at + 8), std::make_reverse_iterator(data + at + 4));
        const std::size_t start = at + 16;
        if (vendor != "MIB8") {
            char shown[16];
            std::snprintf(shown, sizeof shown, "%02X %02X %02X %02X", data[at], data[at + 1], data[at + 2],
                          data[at + 3]);
            throw std::runtime_error("PiPL property " + std::to_string(i) + " at offset " + std::to_string(at) +
                                     " starts with " + shown + ", not the vendor code");
        }
        if (start + length > size) throw std::runtime_error("PiPL property " + key + " runs past the end");
        const char* const text = reinterpret_cast<const char*>(data + start);
        if (key == "name" || key == "eMNA") {
            const std::size_t n = length > 0 ? data[start] : 0;
            if (length == 0 || 1 + n > length) throw std::runtime_error("PiPL text " + key + " is too long");
            (key == "name" ? texts.name : texts.match_name) = std::string(text + 1, n);
        } else if (key == "8664") {
            texts.entry_point_name = std::string(text, strnlen(text, length));
        }
        at = start + (length + 3) / 4 * 4;
    }
    return texts;
}

PiplTexts ReadPiplResource(HMODULE module) {
    const HRSRC resource = FindResourceExA(module, "PIPL", MAKEINTRESOURCEA(kPiplResourceId),
                                           MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (resource == nullptr) throw std::runtime_error(LastError("FindResourceExA of the PiPL"));
    const HGLOBAL loaded = LoadResource(module, resource);
    const void* const data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) throw std::runtime_error(LastError("LoadResource of the PiPL"));
    return ReadPipl(static_cast<const unsigned char*>(data), SizeofResource(module, resource));
}

void RequireSame(const std::string& in_pipl, const std::string& registered, const char* what) {
    if (in_pipl != registered) {
        throw std::runtime_error(std::string(what) + ": \"" + in_pipl + "\" in the PiPL, \"" + registered +
                                 "\" at registration");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " MODULE.aex\n";
        return 2;
    }
    try {
        const LoadedModule loaded(argv[1]);
        const auto module = static_cast<HMODULE>(loaded.handle());

        const PiplTexts pipl = ReadPiplResource(module);
        const auto effect_main = As<EffectMainFn>(Entry(module, "EffectMain", kEffectMainOrdinal));
        const auto plugin_data_entry =
            As<PluginDataEntryFn>(Entry(module, kPluginDataEntryName, kPluginDataEntryOrdinal));

        const Registration registration = RegisterModule(plugin_data_entry, std::cout);
        RequireSame(pipl.name, registration.display_name, "display name");
        RequireSame(pipl.match_name, registration.match_name, "match name");
        RequireSame(pipl.entry_point_name, registration.entry_point_name, "entry-point name");
        // The host finds the command entry by the name both of them give.
        if (As<EffectMainFn>(GetProcAddress(module, pipl.entry_point_name.c_str())) != effect_main) {
            throw std::runtime_error("the PiPL's entry-point name does not find EffectMain");
        }

        SendCommands(effect_main, RunOnSmallStack, std::cout);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "FAILED: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
