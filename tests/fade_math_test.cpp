// Tests of the fader's 40-bit arithmetic and of the step tables it gives,
// against an independent model written here: exact rationals in 128-bit
// integers, rounded to 40 bits by one wide division instead of bit-by-bit
// long division, and against the published values for 6-bit intensities.
#include "fader/fade_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fade_reference.h"

namespace {

using u128 = unsigned __int128;

// A dyadic value m / 2^k (k >= 0): every 40-bit value below 2^40 is one.
struct Dyadic {
    u128 m;
    int k;
};

bool SameValue(Dyadic a, Dyadic b) {
    if (a.m == 0 || b.m == 0) {
        return a.m == b.m;
    }
    while (a.k > b.k && (a.m & 1) == 0) {
        a.m >>= 1;
        --a.k;
    }
    while (b.k > a.k && (b.m & 1) == 0) {
        b.m >>= 1;
        --b.k;
    }
    return a.k == b.k && a.m == b.m;
}

// p / q rounded to 40 significant bits, ties away from zero (p / q < 2^40).
Dyadic Round40(u128 p, u128 q) {
    if (p == 0) {
        return {0, 0};
    }
    const u128 low = u128{1} << 39;
    const u128 high = u128{1} << 40;
    int k = 0;
    while ((p << k) / q < low) {
        ++k;
    }
    EXPECT_LT((p << k) / q, high);
    const u128 quotient = (p << k) / q;
    const u128 remainder = (p << k) % q;
    return {quotient + (2 * remainder >= q ? 1 : 0), k};
}

// What the library's unpacked value stands for, independently decoded.
Dyadic Decode(fade::Float40 v) {
    if (v.exponent == 0) {
        return {0, 0};
    }
    EXPECT_EQ(v.significand >> 39, 1u) << "leading one missing";
    EXPECT_LT(v.significand, uint64_t{1} << 40);
    const int k = fade::kExponentBias + 39 - v.exponent;
    EXPECT_GE(k, 0);
    return {v.significand, k};
}

Dyadic RefStepFactor(int step, bool toBlack) {
    Dyadic f = Round40(step, 24);
    if (toBlack) {
        if (f.m == 0) {
            return {1, 0};
        }
        f = Round40((u128{1} << f.k) - f.m, u128{1} << f.k);
    }
    return f;
}

// The byte a component x gets at a step, by the reference arithmetic.
int RefCell(int x, int step, bool toBlack) {
    const Dyadic f = RefStepFactor(step, toBlack);
    if (f.m == 0 || x == 0) {
        return 0;
    }
    const Dyadic product = Round40(u128(x) * f.m, u128{1} << f.k);
    // Half away from zero: add one half, then drop the fraction.
    return int((2 * product.m + (u128{1} << product.k)) / (u128{1} << (product.k + 1)));
}

PaletteBuffer EveryByteThrice() {
    PaletteBuffer p;
    for (int j = 0; j < 768; ++j) {
        p.bytes[j] = uint8_t(j % 256);
    }
    return p;
}

PaletteBuffer Uniform(uint8_t x) {
    PaletteBuffer p;
    for (auto& b : p.bytes) {
        b = x;
    }
    return p;
}

uint8_t Cell(uint8_t x, uint8_t step, bool toBlack) {
    PaletteBuffer table;
    fade::ComputeFadeStep(Uniform(x), step, toBlack, table);
    return table.bytes[0];
}

TEST(FadeMathTest, FromIntegerIsExactForEverySixteenBitValue) {
    for (uint32_t n = 0; n <= 0xFFFF; ++n) {
        ASSERT_TRUE(SameValue(Decode(fade::FromInteger(uint16_t(n))), {n, 0})) << n;
    }
}

TEST(FadeMathTest, DivisionOfSmallIntegersMatchesExactRounding) {
    for (uint32_t p = 0; p <= 300; ++p) {
        for (uint32_t q = 1; q <= 300; ++q) {
            const fade::Float40 got = fade::Divide(fade::FromInteger(uint16_t(p)), fade::FromInteger(uint16_t(q)));
            ASSERT_TRUE(SameValue(Decode(got), Round40(p, q))) << p << " / " << q;
        }
    }
}

// Values p / q with p, q in 1..24: enough bit patterns for products and
// differences that land on and near ties.
std::vector<fade::Float40> SmallQuotients() {
    std::vector<fade::Float40> values;
    for (uint16_t p = 1; p <= 24; ++p) {
        for (uint16_t q = 1; q <= 24; ++q) {
            values.push_back(fade::Divide(fade::FromInteger(p), fade::FromInteger(q)));
        }
    }
    return values;
}

TEST(FadeMathTest, ProductsOfQuotientsMatchExactRounding) {
    const std::vector<fade::Float40> values = SmallQuotients();
    for (const fade::Float40& a : values) {
        const Dyadic da = Decode(a);
        for (const fade::Float40& b : values) {
            const Dyadic db = Decode(b);
            const Dyadic want = Round40(da.m * db.m, u128{1} << (da.k + db.k));
            ASSERT_TRUE(SameValue(Decode(fade::Multiply(a, b)), want));
        }
    }
}

// The exact difference can need up to 120 bits, too many to scale for a
// division: round it by its top bits instead.
Dyadic RefDifference(Dyadic a, Dyadic b) {
    const int k = std::max(a.k, b.k);
    const u128 exact = (a.m << (k - a.k)) - (b.m << (k - b.k));
    if (exact == 0) {
        return {0, 0};
    }
    int top = 127;
    while ((exact >> top) == 0) {
        --top;
    }
    if (top <= 39) {
        return {exact << (39 - top), k + 39 - top};
    }
    const int cut = top - 39;
    const u128 kept = exact >> cut;
    const bool firstCutBitSet = ((exact >> (cut - 1)) & 1) != 0;
    return {kept + (firstCutBitSet ? 1 : 0), k - cut};
}

TEST(FadeMathTest, DifferencesOfQuotientsMatchExactRounding) {
    const std::vector<fade::Float40> values = SmallQuotients();
    for (const fade::Float40& a : values) {
        const Dyadic da = Decode(a);
        for (const fade::Float40& b : values) {
            const Dyadic db = Decode(b);
            // Only minuend >= subtrahend is asked of Subtract.
            const int k = std::max(da.k, db.k);
            if ((da.m << (k - da.k)) < (db.m << (k - db.k))) {
                continue;
            }
            ASSERT_TRUE(SameValue(Decode(fade::Subtract(a, b)), RefDifference(da, db)));
        }
    }
}

// Subtrahends 2^20 to 2^75 times smaller than the minuend, whose low bits
// fall off the bottom of the aligned difference. The significands put the
// kept part of the difference on a rounding tie while the lost bits pull the
// exact difference just below it (so only a correct treatment of the lost
// bits rounds down), or have no lost bits, or all ones. Minuends include
// powers of two, where the difference drops into the binade below.
TEST(FadeMathTest, DifferencesWithAFarSmallerSubtrahendMatchExactRounding) {
    const fade::Float40 minuends[] = {fade::FromInteger(1), fade::FromInteger(24),
                                      fade::Divide(fade::FromInteger(23), fade::FromInteger(24)),
                                      fade::Divide(fade::FromInteger(65535), fade::FromInteger(32768))};
    const uint64_t lead = uint64_t{1} << 39;
    const uint64_t significands[] = {lead + (lead >> 1) + 1, lead + 1, lead + (lead >> 1), (lead << 1) - 1, lead};
    for (const fade::Float40& minuend : minuends) {
        for (uint64_t significand : significands) {
            for (int distance = 20; distance <= 75; ++distance) {
                const fade::Float40 subtrahend{uint8_t(minuend.exponent - distance), significand};
                ASSERT_TRUE(SameValue(Decode(fade::Subtract(minuend, subtrahend)),
                                      RefDifference(Decode(minuend), Decode(subtrahend))))
                    << "distance " << distance << " significand " << significand;
            }
        }
    }
}

TEST(FadeMathTest, SubtractingAValueFromItselfGivesZero) {
    for (const fade::Float40& a : SmallQuotients()) {
        EXPECT_EQ(fade::Subtract(a, a).exponent, 0);
    }
}

TEST(FadeMathTest, RoundToByteRoundsHalvesAwayFromZero) {
    for (uint32_t q = 1; q <= 64; ++q) {
        for (uint32_t p = 0; 2 * p < 511 * q; ++p) {
            const fade::Float40 v = fade::Divide(fade::FromInteger(uint16_t(p)), fade::FromInteger(uint16_t(q)));
            const Dyadic d = Round40(p, q);
            const int want = d.m == 0 ? 0 : int((2 * d.m + (u128{1} << d.k)) / (u128{1} << (d.k + 1)));
            ASSERT_EQ(fade::RoundToByte(v), want) << p << " / " << q;
        }
    }
}

// Every cell of both directions: 25 steps times all 256 byte values, each
// value at three different positions of the table.
TEST(FadeMathTest, EveryCellMatchesTheReferenceArithmetic) {
    const PaletteBuffer source = EveryByteThrice();
    for (bool toBlack : {false, true}) {
        for (int step = 0; step <= 24; ++step) {
            PaletteBuffer table;
            fade::ComputeFadeStep(source, uint8_t(step), toBlack, table);
            for (int j = 0; j < 768; ++j) {
                ASSERT_EQ(table.bytes[j], RefCell(source.bytes[j], step, toBlack))
                    << (toBlack ? "to black" : "from black") << " step " << step << " x " << int(source.bytes[j])
                    << " at " << j;
            }
        }
    }
}

// The running sums give what one multiplication and rounding a component
// gives, for every byte value and every factor from 1/24 to 1 with a
// denominator up to 24 (the step factors among them), ties included.
TEST(FadeMathTest, ScaledComponentsMatchMultiplyingEachOne) {
    std::vector<fade::Float40> factors;
    for (int step = 0; step <= 24; ++step) {
        factors.push_back(fade::StepFactor(uint8_t(step), false));
        factors.push_back(fade::StepFactor(uint8_t(step), true));
    }
    for (uint16_t q = 1; q <= 24; ++q) {
        for (uint16_t p = 1; p <= q; ++p) {
            factors.push_back(fade::Divide(fade::FromInteger(p), fade::FromInteger(q)));
        }
    }
    for (const fade::Float40& factor : factors) {
        // In pieces, as a palette's rising values ask for them.
        uint8_t scaled[256];
        fade::ComponentScaler scaler(factor);
        for (uint8_t highest : {1, 2, 63, 64, 200, 255}) {
            scaler.ScaleUpTo(highest, scaled);
        }
        for (int x = 1; x <= 255; ++x) {
            ASSERT_EQ(scaled[x], fade::RoundToByte(fade::Multiply(fade::FromInteger(uint16_t(x)), factor)))
                << "x " << x << " factor exponent " << int(factor.exponent) << " significand " << factor.significand;
        }
    }
}

// Only the values up to the palette's highest component are scaled: every
// highest value, standing last in the table or first, still gives the
// reference cells everywhere.
TEST(FadeMathTest, EveryHighestComponentGivesTheReferenceCells) {
    for (bool toBlack : {false, true}) {
        for (int step = 0; step <= 24; ++step) {
            int want[256];
            for (int x = 0; x < 256; ++x) {
                want[x] = RefCell(x, step, toBlack);
            }
            for (int highest = 0; highest < 256; ++highest) {
                for (bool last : {false, true}) {
                    PaletteBuffer source;
                    for (int j = 0; j < 768; ++j) {
                        source.bytes[j] = uint8_t(j * 7 % (highest + 1));
                    }
                    source.bytes[last ? 767 : 0] = uint8_t(highest);
                    PaletteBuffer table;
                    fade::ComputeFadeStep(source, uint8_t(step), toBlack, table);
                    for (int j = 0; j < 768; ++j) {
                        ASSERT_EQ(table.bytes[j], want[source.bytes[j]])
                            << (toBlack ? "to black" : "from black") << " step " << step << " highest " << highest
                            << " at " << j;
                    }
                }
            }
        }
    }
}

// For 6-bit intensities the written byte is the integer rule's, except in
// exactly the ten known cells, where it is one lower.
TEST(FadeMathTest, SixBitCellsFollowTheIntegerRuleExceptTheTenKnownCells) {
    for (const testing_support::FadeException& e : testing_support::kFadeExceptions) {
        const char* way = e.toBlack ? "to black" : "from black";
        EXPECT_EQ(e.written, testing_support::FadeIntegerRule(e.x, e.step, e.toBlack) - 1)
            << way << " step " << e.step << " x " << e.x;
        EXPECT_EQ(Cell(uint8_t(e.x), uint8_t(e.step), e.toBlack), e.written)
            << way << " step " << e.step << " x " << e.x;
    }
    const PaletteBuffer source = EveryByteThrice();
    for (bool toBlack : {false, true}) {
        for (int step = 0; step <= 24; ++step) {
            PaletteBuffer table;
            fade::ComputeFadeStep(source, uint8_t(step), toBlack, table);
            for (int x = 0; x < 64; ++x) {
                EXPECT_EQ(table.bytes[x], testing_support::ReferenceFade(x, step, toBlack))
                    << (toBlack ? "to black" : "from black") << " step " << step << " x " << x;
            }
        }
    }
}

TEST(FadeMathTest, TellingRows) {
    struct Row {
        bool toBlack;
        uint8_t x;
        uint8_t values[25];
    };
    const Row kRows[] = {
        {false, 63, {0, 3, 5, 8, 11, 13, 16, 18, 21, 24, 26, 29, 32, 34, 37, 39, 42, 45, 47, 50, 53, 55, 58, 60, 63}},
        {true, 63, {63, 60, 58, 55, 53, 50, 47, 45, 42, 39, 37, 34, 32, 29, 26, 24, 21, 18, 16, 13, 11, 8, 5, 3, 0}},
        {true, 60, {60, 58, 55, 53, 50, 48, 45, 43, 40, 38, 35, 33, 30, 27, 25, 23, 20, 18, 15, 12, 10, 8, 5, 3, 0}},
        {false, 54, {0, 2, 5, 7, 9, 11, 14, 16, 18, 20, 23, 25, 27, 29, 31, 34, 36, 38, 41, 43, 45, 47, 50, 52, 54}},
        {true, 6, {6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 0, 0, 0}},
        {false, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {true, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : kRows) {
        for (uint8_t step = 0; step <= 24; ++step) {
            EXPECT_EQ(Cell(row.x, step, row.toBlack), row.values[step])
                << (row.toBlack ? "to black" : "from black") << " x " << int(row.x) << " step " << int(step);
        }
    }
}

// The end steps reproduce the source or black exactly, and step 12 halves
// with halves rounded up, for every byte value.
TEST(FadeMathTest, EndStepsAndMiddleStepForEveryByteValue) {
    const PaletteBuffer source = EveryByteThrice();
    const PaletteBuffer black = Uniform(0);
    PaletteBuffer table;
    struct Case {
        bool toBlack;
        uint8_t step;
        const PaletteBuffer* want;
    };
    for (const Case& c :
         {Case{true, 0, &source}, Case{true, 24, &black}, Case{false, 0, &black}, Case{false, 24, &source}}) {
        fade::ComputeFadeStep(source, c.step, c.toBlack, table);
        for (int j = 0; j < 768; ++j) {
            ASSERT_EQ(table.bytes[j], c.want->bytes[j]) << "step " << int(c.step) << " at " << j;
        }
    }
    for (bool toBlack : {false, true}) {
        fade::ComputeFadeStep(source, 12, toBlack, table);
        for (int j = 0; j < 768; ++j) {
            ASSERT_EQ(table.bytes[j], (source.bytes[j] + 1) / 2) << "at " << j;
        }
    }
    EXPECT_EQ(Cell(1, 12, false), 1);
    EXPECT_EQ(Cell(3, 12, true), 2);
    EXPECT_EQ(Cell(63, 12, false), 32);
}

// The factor is exact at multiples of 3 (k/8) and inexact elsewhere.
TEST(FadeMathTest, FactorIsExactExactlyAtMultiplesOfThree) {
    for (int step = 0; step <= 24; ++step) {
        const Dyadic f = Decode(fade::StepFactor(uint8_t(step), false));
        const bool exact = f.m * 24 == u128(step) << f.k;
        EXPECT_EQ(exact, step % 3 == 0) << step;
    }
}

// Host doubles with the same final rounding disagree in 37 of the 3,200
// six-bit cells: the 40-bit format is not a stand-in for them.
TEST(FadeMathTest, DoublePrecisionDiffersInThirtySevenSixBitCells) {
    int differing = 0;
    for (bool toBlack : {false, true}) {
        for (int step = 0; step <= 24; ++step) {
            double f = step / 24.0;
            if (toBlack) {
                f = 1.0 - f;
            }
            for (int x = 0; x < 64; ++x) {
                const int viaDouble = int(std::round(x * f));
                if (viaDouble != Cell(uint8_t(x), uint8_t(step), toBlack)) {
                    ++differing;
                }
            }
        }
    }
    EXPECT_EQ(differing, 37);
}

}  // namespace
