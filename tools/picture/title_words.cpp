// The title's two words in chrome. Both are painted the same way: a face
// gradient that reflects a bright sky above a dark horizon just below the
// middle and a ground that brightens again towards the foot, a bevel lit
// from the upper left, and a glint at two opposite corners. The red letters
// are smaller, so their bevel is narrower; they also throw a shadow onto
// the dark far end of the corridor behind them.
#include "title_words.h"

#include <stdint.h>

#include "lettering.h"

namespace picture {

void DrawTopWords(std::vector<Target>& targets) {
    constexpr int kTop = 6;
    constexpr int kTall = 43;
    const Glyph glyphs[5] = {
        MakeGlyph('O', 27, kTop, 48, kTall, 12, 10),  MakeGlyph('N', 81, kTop, 46, kTall, 12, 10),
        MakeGlyph('T', 149, kTop, 46, kTall, 12, 10), MakeGlyph('H', 201, kTop, 46, kTall, 12, 10),
        MakeGlyph('E', 253, kTop, 40, kTall, 12, 10),
    };
    std::vector<uint8_t> mask;
    RasterGlyphs(glyphs, 5, mask);
    static const GradientStop kBlueFace[] = {
        {0.00, {16, 26, 60}}, {0.46, {54, 58, 63}}, {0.50, {30, 38, 60}}, {0.53, {0, 0, 14}},
        {0.78, {0, 0, 44}},   {0.90, {0, 0, 56}},   {1.00, {22, 32, 62}},
    };
    const Gloss gloss{kBlueFace, 7, Color{55, 59, 63}, Color{8, 16, 58}, Color{0, 0, 6}, 3.2, 0.10};
    DrawGlossy(mask, gloss, Bit(Family::BlueLetter), kTop, kTall, targets);
    DrawGlint(30, 10, 4, Color{55, 59, 63}, Color{20, 30, 60}, Bit(Family::BlueLetter), targets);
    DrawGlint(289, 44, 4, Color{55, 59, 63}, Color{20, 30, 60}, Bit(Family::BlueLetter), targets);
}

void DrawStackedWord(std::vector<Target>& targets) {
    // Four letters 51 x 27, 4 pixels apart and 5 above the E (so that its
    // top edge does not fall on a seam of the terminal player's half-block
    // rows at 100 columns, where one row more or less shifts the colour of
    // a whole block); the shadow reaches 3 pixels right of and below them,
    // to column 187 and row 177.
    constexpr int kLeft = 134;
    constexpr int kWide = 51;
    constexpr int kTall = 27;
    const int tops[4] = {54, 85, 116, 148};
    const char letters[4] = {'T', 'I', 'D', 'E'};
    std::vector<uint8_t> word(kPixels, 0);
    static const GradientStop kRedFace[] = {
        {0.00, {50, 2, 2}},   {0.25, {60, 8, 8}},  {0.42, {63, 30, 30}}, {0.47, {63, 37, 37}}, {0.50, {58, 14, 14}},
        {0.54, {16, 0, 0}},   {0.76, {44, 0, 0}},  {0.88, {63, 0, 0}},   {1.00, {63, 24, 24}},
    };
    const Gloss gloss{kRedFace, 9, Color{63, 37, 37}, Color{54, 3, 3}, Color{17, 0, 0}, 2.6, 0.10};
    for (int k = 0; k < 4; ++k) {
        const int top = tops[k];
        const double bar = letters[k] == 'E' ? 7 : 8;
        const Glyph g = MakeGlyph(letters[k], kLeft, top, kWide, kTall, 14, bar);
        std::vector<uint8_t> mask;
        RasterGlyphs(&g, 1, mask);
        DrawGlossy(mask, gloss, Bit(Family::RedHighlight) | Bit(Family::RedBody), top, kTall, targets);
        for (int i = 0; i < kPixels; ++i) word[i] |= mask[i];
    }
    DrawDropShadow(word, 1, 3, Color{13, 0, 0}, Color{4, 0, 0}, Bit(Family::RedShadow), targets);
    DrawGlint(137, 57, 3, Color{63, 37, 37}, Color{60, 6, 6}, Bit(Family::RedHighlight), targets);
    DrawGlint(182, 171, 3, Color{63, 37, 37}, Color{60, 6, 6}, Bit(Family::RedHighlight), targets);
}

}  // namespace picture
