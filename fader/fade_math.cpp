// The fader's 40-bit floating arithmetic and the computation of one fade
// step's DAC table.
//
// Rounding to nearest with ties away from zero only needs the first bit
// below the kept 40: the magnitude goes up exactly when that bit is 1,
// whatever follows it. So every operation below produces its exact result
// truncated to at least 41 significant bits and hands it to Round.
#include "fader/fade_math.h"

#include "platform/forbidden.h"

namespace fade {

namespace {

constexpr uint64_t kSignificandLimit = uint64_t{1} << kSignificandBits;

constexpr Float40 kZero = {0, 0};

// The position of the highest set bit of a nonzero value: a bit scan on a
// 386, not a loop of 64-bit shifts.
uint8_t TopBit(uint64_t bits) {
    return static_cast<uint8_t>(63 - __builtin_clzll(bits));
}

// `bits` (nonzero) times 2^scale, rounded to 40 significant bits. Whatever
// the caller cut off below `bits` does not matter as long as `bits` holds at
// least 41 exact leading bits, or (Subtract) its lowest bit stands for the
// cut-off bits and lies at least two places below the kept 40.
Float40 Round(uint64_t bits, int16_t scale) {
    int16_t top = TopBit(bits);
    uint64_t significand;
    if (top <= kSignificandBits - 1) {
        significand = bits << (kSignificandBits - 1 - top);
    } else {
        const uint8_t cut = static_cast<uint8_t>(top - (kSignificandBits - 1));
        significand = (bits >> cut) + ((bits >> (cut - 1)) & 1);
        if (significand ==
            kSignificandLimit) {  // 1.111...1 rounded up to 10.000...0
            significand >>= 1;
            ++top;
        }
    }
    return {static_cast<uint8_t>(top + scale + kExponentBias), significand};
}

// The power of two that the significand's lowest bit is worth, as a scale.
int16_t UnitScale(Float40 value) {
    return static_cast<int16_t>(value.exponent - kExponentBias -
                                (kSignificandBits - 1));
}

}  // namespace

Float40 FromInteger(uint16_t value) {
    if (value == 0) {
        return kZero;
    }
    return Round(value, 0);
}

Float40 Divide(Float40 dividend, Float40 divisor) {
    if (dividend.exponent == 0) {
        return kZero;
    }
    // Both significands lie in [2^39, 2^40), so their quotient lies in
    // (1/2, 2): one integer bit, then 41 fraction bits by long division
    // give at least 41 exact leading bits of the quotient.
    constexpr uint8_t kFractionBits = kSignificandBits + 1;
    const uint64_t d = divisor.significand;
    uint64_t remainder = dividend.significand;
    uint64_t quotient = 0;
    if (remainder >= d) {
        quotient = 1;
        remainder -= d;
    }
    for (uint8_t bit = 0; bit < kFractionBits; ++bit) {
        remainder <<= 1;  // below 2^41: the remainder stays below d < 2^40
        quotient <<= 1;
        if (remainder >= d) {
            quotient |= 1;
            remainder -= d;
        }
    }
    const int16_t scale = static_cast<int16_t>(
        dividend.exponent - divisor.exponent - kFractionBits);
    return Round(quotient, scale);
}

Float40 Subtract(Float40 minuend, Float40 subtrahend) {
    if (subtrahend.exponent == 0) {
        return minuend;
    }
    // Line both up with 23 spare bits under the minuend's significand
    // (40 + 23 = 63 bits). The subtrahend's bits that fall off the bottom
    // are jammed into its lowest bit: that only happens when it is 2^24
    // times smaller or more, so the difference keeps at least 61 bits and
    // the jammed bit sits far below the rounding position. It makes the
    // difference odd, so it cannot land on a rounding boundary that the
    // exact difference does not also lie beside.
    constexpr uint8_t kSpareBits = 23;
    const uint64_t big = minuend.significand << kSpareBits;
    const uint16_t distance =
        static_cast<uint16_t>(minuend.exponent - subtrahend.exponent);
    const uint64_t lined = subtrahend.significand << kSpareBits;
    uint64_t small;
    if (distance >= 63) {
        small = 1;
    } else {
        small = lined >> distance;
        if ((lined & ((uint64_t{1} << distance) - 1)) != 0) {
            small |= 1;
        }
    }
    const uint64_t difference = big - small;
    if (difference == 0) {
        return kZero;
    }
    return Round(difference,
                 static_cast<int16_t>(UnitScale(minuend) - kSpareBits));
}

Float40 Multiply(Float40 left, Float40 right) {
    if (left.exponent == 0 || right.exponent == 0) {
        return kZero;
    }
    // The exact 80-bit product from 32-bit halves.
    constexpr uint64_t kLow32 = 0xFFFFFFFFu;
    const uint64_t a0 = left.significand & kLow32;
    const uint64_t a1 = left.significand >> 32;
    const uint64_t b0 = right.significand & kLow32;
    const uint64_t b1 = right.significand >> 32;
    const uint64_t p00 = a0 * b0;
    const uint64_t p01 = a0 * b1;
    const uint64_t p10 = a1 * b0;
    const uint64_t p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
    const uint64_t low = (middle << 32) | (p00 & kLow32);
    const uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    // The product lies in [2^78, 2^80); its bits 79..38 are 41 or 42 exact
    // leading bits, and ties away from zero needs nothing further down.
    constexpr uint8_t kDropped = 38;
    const uint64_t leading = (high << (64 - kDropped)) | (low >> kDropped);
    const int16_t scale =
        static_cast<int16_t>(UnitScale(left) + UnitScale(right) + kDropped);
    return Round(leading, scale);
}

uint8_t RoundToByte(Float40 value) {
    if (value.exponent == 0) {
        return 0;
    }
    // value = significand * 2^-shift with shift >= 32 for values below 256.
    const int16_t shift = static_cast<int16_t>(-UnitScale(value));
    if (shift > kSignificandBits) {
        return 0;  // below 2^40 * 2^-41 = 1/2
    }
    const uint64_t whole = value.significand >> shift;
    const uint64_t half = (value.significand >> (shift - 1)) & 1;
    return static_cast<uint8_t>(whole + half);
}

Float40 StepFactor(uint8_t step, bool toBlack) {
    Float40 factor = Divide(FromInteger(step), FromInteger(kLastFadeStep));
    if (toBlack) {
        factor = Subtract(FromInteger(1), factor);
    }
    return factor;
}

ComponentScaler::ComponentScaler(Float40 factor) {
    // x times the factor is (x * significand) * 2^UnitScale(factor), and x
    // is exact in the format, so Multiply's result is the integer
    // x * significand rounded to 40 significant bits (up when the first bit
    // cut off is 1), at that same scale. RoundToByte then adds one half at
    // the scale and drops the fraction. The integer grows by the
    // significand from one x to the next, so a running sum gives every
    // product, and its length grows by at most one bit a time. A zero
    // factor sums zeros.
    step_ = factor.exponent == 0 ? 0 : factor.significand;
    fraction_ = factor.exponent == 0 ? kSignificandBits
                                     : static_cast<uint8_t>(-UnitScale(factor));
    half_ = uint64_t{1} << (fraction_ - 1);
    product_ = 0;
    longer_ = kSignificandLimit;
    roundUp_ = 0;
    kept_ = ~uint64_t{0};
    next_ = 1;
}

void ComponentScaler::ScaleUpTo(uint8_t highest, uint8_t* scaled) {
    for (; next_ <= highest; ++next_) {
        product_ += step_;
        if (product_ >= longer_) {
            // One bit longer: one more bit is cut off in the rounding.
            longer_ <<= 1;
            roundUp_ = roundUp_ == 0 ? 1 : roundUp_ << 1;
            kept_ <<= 1;
        }
        scaled[next_] = static_cast<uint8_t>(
            (((product_ + roundUp_) & kept_) + half_) >> fraction_);
    }
}

void ComputeFadeStep(const PaletteBuffer& source, uint8_t step, bool toBlack,
                     PaletteBuffer& table) {
    // A palette holds at most 256 distinct component values (64 when it
    // was read from the DAC): each is scaled once, when the first value
    // above all before it comes, not once a component, so a step costs a
    // 16-bit CPU a few thousand instructions instead of 768 multiplications.
    ComponentScaler scaler(StepFactor(step, toBlack));
    uint8_t scaled[256];
    scaled[0] = 0;
    uint8_t ready = 0;
    for (uint16_t at = 0; at < sizeof source.bytes; ++at) {
        const uint8_t x = source.bytes[at];
        if (x > ready) {
            scaler.ScaleUpTo(x, scaled);
            ready = x;
        }
        table.bytes[at] = scaled[x];
    }
}

}  // namespace fade
