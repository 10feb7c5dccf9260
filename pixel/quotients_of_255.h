// n / 255.0 for every byte n, divided once by the compiler, which rounds a
// quotient as the processor does. An 8-bit conversion needs it twice: for
// the alpha weight, and for the straight colour of an opaque pixel, whose
// divisor (255 / 255.0) * 255.0 is exactly 255.
#pragma once

struct QuotientTable {
    double of[256];
};

constexpr QuotientTable MakeQuotientsOf255() {
    QuotientTable table{};
    for (int n = 0; n < 256; ++n) table.of[n] = n / 255.0;
    return table;
}

inline constexpr QuotientTable kQuotientsOf255 = MakeQuotientsOf255();
