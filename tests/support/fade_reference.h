// Test support: the bytes the fade writes for 6-bit intensities, written
// out independently of the fader's arithmetic, for the tests of that
// arithmetic and of the whole run's DAC writes.
#pragma once

#include <stdint.h>

namespace testing_support {

// At step `step` (0 to 24) a 6-bit intensity x is scaled by n / 24, n being
// the step from black (the step itself fading in, 24 less it fading to
// black), and rounded half up: floor((x * n + 12) / 24).
inline int FadeIntegerRule(int x, int step, bool toBlack) {
    const int n = toBlack ? 24 - step : step;
    return (x * n + 12) / 24;
}

// The ten cells where the 40-bit step factor lands just below a half, so
// that the byte written is one lower than the integer rule's.
struct FadeException {
    bool toBlack;
    int step;
    int x;
    int written;
};

inline constexpr FadeException kFadeExceptions[] = {
    {false, 14, 54, 31}, {true, 13, 60, 27}, {true, 19, 12, 2}, {true, 19, 36, 7}, {true, 19, 60, 12},
    {true, 22, 6, 0},    {true, 22, 18, 1},  {true, 22, 30, 2}, {true, 22, 42, 3}, {true, 22, 54, 4},
};

// The byte the fade writes for x at `step`: the integer rule, or the
// exception's byte in those ten cells.
inline uint8_t ReferenceFade(int x, int step, bool toBlack) {
    for (const FadeException& e : kFadeExceptions) {
        if (e.toBlack == toBlack && e.step == step && e.x == x) return static_cast<uint8_t>(e.written);
    }
    return static_cast<uint8_t>(FadeIntegerRule(x, step, toBlack));
}

}  // namespace testing_support
