// The arithmetic every output bit is fixed in: IEEE 754 doubles rounded to
// nearest, subnormals kept, every exception masked. A host may leave its
// threads in another mode (subnormals flushed to zero, exceptions unmasked),
// which would change bits or trap on the NaN and infinite pixels a frame may
// hold; a render call sets this mode for its own duration and then gives the
// host's back.
#pragma once

#include <xmmintrin.h>

class StandardFloatingPointMode {
public:
    // Round to nearest, no flush-to-zero, no denormals-are-zero, all six
    // exceptions masked, no flags raised: the processor's reset state.
    static constexpr unsigned kControlWord = 0x1F80;

    StandardFloatingPointMode() : host_control_word_(_mm_getcsr()) { _mm_setcsr(kControlWord); }
    ~StandardFloatingPointMode() { _mm_setcsr(host_control_word_); }
    StandardFloatingPointMode(const StandardFloatingPointMode&) = delete;
    StandardFloatingPointMode& operator=(const StandardFloatingPointMode&) = delete;

    // The mode the host called in.
    unsigned host_control_word() const { return host_control_word_; }

private:
    unsigned host_control_word_;
};

// Runs `call` in the host's mode and then returns to the mode it found: a
// host callback made during a render sees the host's own mode, never ours.
template <typename Call>
auto CallInHostMode(unsigned host_control_word, Call&& call) {
    class Restore {
    public:
        explicit Restore(unsigned control_word) : control_word_(control_word) {}
        ~Restore() { _mm_setcsr(control_word_); }
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;

    private:
        unsigned control_word_;
    };
    const Restore render_mode(_mm_getcsr());
    _mm_setcsr(host_control_word);
    return call();
}
