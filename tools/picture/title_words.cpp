// The title's two words in chrome, in clean bands: a face that reflects a
// bright sky above one pale horizon, the darkest shade right under it and
// a ground that brightens again towards the foot. The blue words have a
// bevel lit from the upper left and one drawn star; the red letters stand
// out of the far end with a hard extrusion and cast a shadow onto it.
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
    // Clean bands without dither: a sky brightening down to one row of
    // near-white horizon (row 25), the darkest blue right under it, and the
    // ground climbing back to a lit base, brighter than the dark below it.
    static const GradientStop kBlueFace[] = {
        {0.00, {8, 16, 52}}, {0.43, {44, 50, 63}}, {0.445, {55, 59, 63}}, {0.465, {55, 59, 63}},
        {0.466, {0, 0, 8}},  {0.74, {0, 0, 40}},   {0.90, {2, 4, 56}},    {1.00, {24, 34, 63}},
    };
    const Gloss gloss{kBlueFace, 8, Color{55, 59, 63}, Color{8, 16, 58}, Color{0, 0, 6}, 3.0, 0.0};
    DrawGlossy(mask, gloss, Bit(Family::BlueLetter), kTop, kTall, targets);
    // One drawn star on the O's upper left, where the light comes from.
    static const char* const kStar[9] = {
        "....#....", "....#....", "...+#+...", "..+###+..", "####@####",
        "..+###+..", "...+#+...", "....#....", "....#....",
    };
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            const char c = kStar[row][col];
            if (c == '.') continue;
            const Color color = c == '@' ? Color{55, 59, 63} : (c == '#' ? Color{44, 50, 63} : Color{22, 32, 60});
            Target t{Bit(Family::BlueLetter), false, color};
            t.pinned = true;
            targets[(6 + row) * kWidth + 26 + col] = t;
        }
    }
}

// The stacked word is built as the blue words are, in the pure reds: clean
// bands across each letter's face with one pale horizon just above the
// middle, a one-pixel dark edge where the face meets the black, a hard
// extrusion three pixels deep down and to the right in the deep reds (its
// undersides lighter than its sides), the shadow it casts onto the far end
// beyond that, and highlights placed as small deliberate clusters.
void DrawStackedWord(std::vector<Target>& targets) {
    // Four faces 48 wide, the E one row shorter and starting 5 below the D
    // (so that its top edge does not fall on a seam of the terminal
    // player's half-block rows at 100 columns, where one row more or less
    // shifts the colour of a whole block); extrusion and shadow reach 6
    // pixels right of and below the faces, to column 187 and row 177.
    constexpr int kLeft = 134;
    constexpr int kWide = 48;
    constexpr int kDeep = 3;
    const int tops[4] = {54, 85, 116, 148};
    const int talls[4] = {25, 25, 25, 24};
    const char letters[4] = {'T', 'I', 'D', 'E'};
    std::vector<uint8_t> face(kPixels, 0);
    std::vector<int8_t> letterOf(kPixels, -1);
    for (int k = 0; k < 4; ++k) {
        const double bar = letters[k] == 'E' ? 7 : 8;
        const Glyph g = MakeGlyph(letters[k], kLeft, tops[k], kWide, talls[k], letters[k] == 'I' ? 16 : 13, bar);
        std::vector<uint8_t> mask;
        RasterGlyphs(&g, 1, mask);
        for (int i = 0; i < kPixels; ++i) {
            if (!mask[i]) continue;
            face[i] = 1;
            letterOf[i] = static_cast<int8_t>(k);
        }
    }
    auto at = [](const std::vector<uint8_t>& m, int x, int y) {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && m[y * kWidth + x];
    };
    // The extrusion, and the solid letters it makes with the faces.
    std::vector<uint8_t> solid = face;
    std::vector<uint8_t> under(kPixels, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            if (face[i]) continue;
            bool behind = false;
            for (int k = 1; k <= kDeep && !behind; ++k) behind = at(face, x - k, y - k);
            if (!behind) continue;
            solid[i] = 2;
            // Under a bottom edge (face straight above), or beside a right
            // one; in a counter, with the next bar's face just below, it is
            // a deep recess.
            for (int k = 1; k <= kDeep && !under[i]; ++k) under[i] = at(face, x, y - k);
            for (int k = 1; k <= kDeep; ++k) {
                if (at(face, x, y + k)) under[i] = 2;
            }
        }
    }
    const uint16_t reds = Bit(Family::RedBody);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            if (solid[i] == 2) {
                const Color side = under[i] == 2 ? Color{15, 0, 0} : (under[i] ? Color{31, 0, 0} : Color{21, 0, 0});
                targets[i] = Target{reds, false, side};
                continue;
            }
            if (!face[i]) continue;
            bool rim = false;
            for (int dy = -1; dy <= 1 && !rim; ++dy) {
                for (int dx = -1; dx <= 1 && !rim; ++dx) rim = !at(solid, x + dx, y + dy);
            }
            const int k = letterOf[i];
            const double t = (y + 0.5 - tops[k]) / talls[k];
            const int horizon = tops[k] + talls[k] * 11 / 24;
            Color c{63, 0, 0};
            if (rim) {
                c = Color{27, 0, 0};
            } else if (y == horizon) {
                targets[i] = Target{Bit(Family::RedHighlight), false, Color{63, 37, 37}};
                continue;
            } else if (y < horizon) {
                c = t < 0.22 ? Color{63, 0, 0} : Color{55, 0, 0};
            } else {
                c = t < 0.66 ? Color{29, 0, 0} : (t < 0.83 ? Color{41, 0, 0} : Color{53, 0, 0});
            }
            targets[i] = Target{reds, false, c};
        }
    }
    // The cast shadow: darker where it lies close under the letters.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            if (solid[i]) continue;
            int covered = 0;
            for (int k = 1; k <= kDeep; ++k) covered += at(solid, x - k, y - k);
            if (covered == 0) continue;
            targets[i] = Target{Bit(Family::RedShadow), false, covered > 1 ? Color{13, 0, 0} : Color{7, 0, 0}};
        }
    }
    // Highlights: a short streak of light on each letter's upper band near
    // its top-left corner, and one drawn star on the T's corner.
    static const char* const kSpark[2] = {"###.", ".##"};
    const int sparkLeft[4] = {kLeft + 4, kLeft + 19, kLeft + 4, kLeft + 4};
    for (int k = 0; k < 4; ++k) {
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; kSpark[row][col]; ++col) {
                if (kSpark[row][col] != '#') continue;
                const int i = (tops[k] + 2 + row) * kWidth + sparkLeft[k] + col;
                if (!face[i]) continue;
                Target t{Bit(Family::RedHighlight), false, row == 0 ? Color{63, 37, 37} : Color{63, 24, 24}};
                t.pinned = true;
                targets[i] = t;
            }
        }
    }
    static const char* const kStar[7] = {
        "...#...", "...#...", "..###..", "#######", "..###..", "...#...", "...#...",
    };
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 7; ++col) {
            if (kStar[row][col] != '#') continue;
            const bool hot = row == 3 && col == 3;
            const bool near = (row >= 2 && row <= 4 && col >= 2 && col <= 4);
            Target t{Bit(Family::RedHighlight), false,
                     hot ? Color{63, 37, 37} : (near ? Color{63, 30, 30} : Color{60, 12, 12})};
            t.pinned = true;
            targets[(54 + row) * kWidth + kLeft + col] = t;
        }
    }
}

}  // namespace picture
