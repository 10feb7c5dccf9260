// An inverse hyperbolic sine that gives the same bits on every build: the
// tone histogram bins pixels by it, and the library's asinh differs between
// the native and the Windows build (and, there, with the x87 control word).
#pragma once

// Monotone in x; asinh(x) to within a few units in the last place.
double ReproducibleAsinh(double x);
