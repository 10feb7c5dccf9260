#include "pixel/instruction_set.h"

#include <cpuid.h>

#include <cstdint>

namespace {

// Register state the system saves on a thread switch (XCR0). A processor
// may have the instructions while the system does not save their registers.
std::uint64_t SavedRegisterState() {
    std::uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

constexpr std::uint64_t kVectorState = 0x6;   // XMM and YMM
constexpr std::uint64_t kAvx512State = 0xE6;  // and the opmask and all of ZMM

}  // namespace

bool IsSupported(InstructionSet set) {
    if (set == InstructionSet::kSse2) return true;
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
    const std::uint64_t saved = SavedRegisterState();
    if ((saved & kVectorState) != kVectorState) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    if (!(ebx & bit_AVX2)) return false;
    if (set == InstructionSet::kAvx2) return true;
    const unsigned avx512 = bit_AVX512F | bit_AVX512DQ | bit_AVX512BW | bit_AVX512VL;
    return (ebx & avx512) == avx512 && (saved & kAvx512State) == kAvx512State;
}

InstructionSet WidestSupportedInstructionSet() {
    if (IsSupported(InstructionSet::kAvx512)) return InstructionSet::kAvx512;
    if (IsSupported(InstructionSet::kAvx2)) return InstructionSet::kAvx2;
    return InstructionSet::kSse2;
}
