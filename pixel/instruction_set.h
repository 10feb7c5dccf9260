// The instruction sets the per-pixel kernels are built for: the baseline
// that every x86-64 processor has, and two wider ones chosen at run time.
#pragma once

enum class InstructionSet {
    kSse2,    // two doubles per register; always present
    kAvx2,    // four
    kAvx512,  // eight (with the DQ, BW and VL extensions)
};

// Whether this processor has `set` and the system saves its registers.
// Asked anew on every call; the answer is kept nowhere.
bool IsSupported(InstructionSet set);

// The widest supported set: what a render call uses.
InstructionSet WidestSupportedInstructionSet();
