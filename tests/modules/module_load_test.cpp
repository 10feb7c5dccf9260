// Loading a module into the host's process changes nothing there: in
// particular, the host's own first vectored exception handler still receives
// the exception by which a debugger names a thread, with the module loaded.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/modules/module_effects.h"

namespace {

// The thread-naming exception, with its four arguments: the 0x1000 record
// type, the name, the thread (-1: this one) and no flags.
constexpr DWORD kThreadNamingException = 0x406D1388;

LONG thread_namings_seen = 0;

LONG CALLBACK HostsFirstHandler(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != kThreadNamingException) return EXCEPTION_CONTINUE_SEARCH;
    ++thread_namings_seen;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void NameThisThread(const char* name) {
    const ULONG_PTR arguments[4] = {0x1000, reinterpret_cast<ULONG_PTR>(name), static_cast<ULONG_PTR>(-1), 0};
    RaiseException(kThreadNamingException, 0, 4, arguments);
}

class ModuleLoad : public testing::TestWithParam<ModuleEffect> {};

TEST_P(ModuleLoad, LeavesTheHostsFirstExceptionHandlerFirst) {
    void* const handler = AddVectoredExceptionHandler(1, HostsFirstHandler);
    ASSERT_NE(handler, nullptr);
    thread_namings_seen = 0;
    NameThisThread("before the module");
    ASSERT_EQ(thread_namings_seen, 1) << "the probe itself does not work";

    std::string path = GetParam().module_path;
    for (char& c : path) c = c == '/' ? '\\' : c;
    const HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << "LoadLibrary failed with error " << GetLastError();
    NameThisThread("with the module loaded");
    EXPECT_EQ(thread_namings_seen, 2) << "a handler installed by the module took the exception";

    FreeLibrary(module);
    RemoveVectoredExceptionHandler(handler);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleLoad, testing::ValuesIn(kModuleEffects), EffectName);

}  // namespace
