// The fader's arithmetic: a small software model of the 6-byte floating
// format the fade factors are computed in (8-bit exponent, 40-bit
// significand with an implicit leading one), and the computation of one
// fade step's 768-byte DAC table from a source palette.
//
// Each operation yields its exact result rounded to 40 significant bits, to
// nearest, ties away from zero. Everything is done in 32- and 64-bit
// integers so the same code gives the same bytes on a 16-bit target.
#pragma once

#include <stdint.h>

#include "platform/types.h"

namespace fade {

constexpr uint8_t kFadeSteps = 25;     // steps 0-24
constexpr uint8_t kLastFadeStep = 24;  // also the divisor of the step factor
constexpr uint8_t kSignificandBits = 40;

// One value of the 6-byte format, unpacked. Its value is
//   (significand / 2^39) * 2^(exponent - kExponentBias),
// and zero when exponent is 0. A nonzero value keeps bit 39 of significand
// set: that is the leading one the packed format leaves implicit. The fader
// only ever forms values from 0 to 255, so the sign bit is always clear and
// is not kept.
struct Float40 {
    uint8_t exponent;      // biased; 0 means the value is zero
    uint64_t significand;  // 40 bits, bit 39 set unless zero
};

constexpr int16_t kExponentBias = 129;

// Exact: every integer below 2^16 fits in 40 bits.
Float40 FromInteger(uint16_t value);

// The exact result rounded to 40 significant bits, ties away from zero.
// The divisor must not be zero; Subtract needs minuend >= subtrahend. The
// fader's values stay between about 2^-10 and 2^8, far inside the 8-bit
// exponent, so over- and underflow are not modelled.
Float40 Divide(Float40 dividend, Float40 divisor);
Float40 Subtract(Float40 minuend, Float40 subtrahend);
Float40 Multiply(Float40 left, Float40 right);

// Rounds half away from zero to an integer. The value must lie in
// [0, 255.5): a component times a factor of at most 1.
uint8_t RoundToByte(Float40 value);

// The factor of step `step` (0-24): step / 24, and for a fade to black
// 1 minus that, each operation rounded to 40 bits.
Float40 StepFactor(uint8_t step, bool toBlack);

// RoundToByte(Multiply(FromInteger(x), factor)) for x = 1, 2, 3, ... in
// turn, the same bytes by running sums. `factor` must lie in [0, 1].
class ComponentScaler {
public:
    explicit ComponentScaler(Float40 factor);
    // scaled[x] for every x from the first not yet given up to `highest`.
    void ScaleUpTo(uint8_t highest, uint8_t* scaled);

private:
    uint64_t step_;     // the factor's significand: the sum's growth per x
    uint64_t product_;  // x times step_, exact
    uint64_t
        longer_;  // the product's length passes 40 bits + one per cut bit here
    uint64_t roundUp_;  // the highest bit the rounding to 40 bits cuts off
    uint64_t kept_;     // the bits it keeps
    uint64_t half_;     // one half at the factor's scale
    uint8_t fraction_;  // the bits below the binary point at that scale
    uint16_t next_;     // the next x to scale
};

// Fills `table` with step `step` (0-24) of a fade of `source`: every one of
// the 768 components times the step's factor, rounded to a byte. Components
// may hold any byte value, not only 6-bit intensities.
void ComputeFadeStep(const PaletteBuffer& source, uint8_t step, bool toBlack,
                     PaletteBuffer& table);

}  // namespace fade
