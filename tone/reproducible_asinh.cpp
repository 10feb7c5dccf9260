#include "tone/reproducible_asinh.h"

#include <cmath>

// Temporary: replaced by the reproducible implementation.
double ReproducibleAsinh(double x) {
    return std::asinh(x);
}
