// The title picture's colour table. Each run of entries is one family of the
// picture (greys of the stones, reds of the letters, blues of the lettering),
// written as 6-bit DAC intensities. The few fixed entries are the ones the
// rest of the program and its tests rely on; the others were picked to give
// each family a smooth ramp from its brightest to its darkest shade.
#include "title_palette.h"

namespace picture {
namespace {

uint8_t Lerp(int from, int to, int step, int steps) {
    // Rounded integer interpolation, so the table never depends on float.
    const int span = (to - from) * step;
    const int rounded = span >= 0 ? (2 * span + steps) / (2 * steps) : -((-2 * span + steps) / (2 * steps));
    return static_cast<uint8_t>(from + rounded);
}

void Set(Rgb6 (&dac)[kEntryCount], int entry, int r, int g, int b) {
    dac[entry] = Rgb6{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// Piecewise-linear ramp through control colours at given positions.
struct Stop {
    int at;
    int r, g, b;
};

Rgb6 Ramp(const Stop* stops, int count, int position) {
    for (int i = 0; i + 1 < count; ++i) {
        const Stop& a = stops[i];
        const Stop& z = stops[i + 1];
        if (position >= a.at && position <= z.at) {
            const int step = position - a.at;
            const int steps = z.at - a.at;
            return Rgb6{Lerp(a.r, z.r, step, steps), Lerp(a.g, z.g, step, steps), Lerp(a.b, z.b, step, steps)};
        }
    }
    const Stop& last = stops[count - 1];
    return Rgb6{static_cast<uint8_t>(last.r), static_cast<uint8_t>(last.g), static_cast<uint8_t>(last.b)};
}

}  // namespace

void BuildTitlePalette(Rgb6 (&dac)[kEntryCount]) {
    for (Rgb6& e : dac) e = Rgb6{0, 0, 0};

    // 22-27: neutral greys, 33 down to 4.
    const int neutral[6] = {33, 27, 21, 15, 10, 4};
    for (int i = 0; i < 6; ++i) Set(dac, 22 + i, neutral[i], neutral[i], neutral[i]);

    // 28-38 and 40: dark warm greys for the mortar, red two above green = blue.
    for (int i = 0; i < 12; ++i) {
        const int entry = i < 11 ? 28 + i : 40;
        const int v = 24 - 2 * i;
        Set(dac, entry, v + 2, v, v);
    }
    // 39 and 41-64: the red letters' gloss, pale pinks interleaved with deep
    // reds; 64 closes the run with the saturated highlight red.
    Set(dac, 39, 63, 37, 37);
    for (int k = 0; k < 12; ++k) {
        const int pale = Lerp(34, 6, k, 11);
        Set(dac, 41 + 2 * k, Lerp(63, 60, k, 11), pale, pale);
    }
    for (int k = 0; k < 11; ++k) {
        const int tint = Lerp(4, 2, k, 10);
        Set(dac, 42 + 2 * k, Lerp(60, 32, k, 10), tint, tint);
    }
    Set(dac, 64, 57, 2, 2);

    // 65-93: pure reds, 63 down to 13 in steps of 2, then 10, 7, 4.
    for (int i = 0; i < 26; ++i) Set(dac, 65 + i, 63 - 2 * i, 0, 0);
    Set(dac, 91, 10, 0, 0);
    Set(dac, 92, 7, 0, 0);
    Set(dac, 93, 4, 0, 0);

    // 94-97: olive greys, blue two below red = green.
    const int olive[4] = {20, 14, 9, 4};
    for (int i = 0; i < 4; ++i) Set(dac, 94 + i, olive[i], olive[i], olive[i] - 2);

    // 98-112: neutral, greenish and cyan-tinted greys, 24 down to almost black.
    const uint8_t cool[15][3] = {
        {24, 24, 24}, {22, 23, 22}, {20, 21, 21}, {19, 19, 19}, {17, 18, 17}, {15, 16, 16}, {14, 14, 14}, {12, 13, 12},
        {10, 11, 11}, {9, 9, 9},    {7, 8, 7},    {5, 6, 6},    {4, 4, 4},    {2, 3, 2},    {0, 2, 2},
    };
    for (int i = 0; i < 15; ++i) Set(dac, 98 + i, cool[i][0], cool[i][1], cool[i][2]);

    // 113-161: tinted blues of the lettering, palest first; 148 is a grey
    // kept out of the chrome, shown only where the signature's brush runs dry.
    const Stop blues[] = {
        {0, 55, 59, 63}, {8, 38, 46, 63}, {16, 22, 32, 60}, {24, 12, 20, 52},
        {32, 6, 11, 40}, {40, 2, 5, 24},  {47, 0, 1, 6},
    };
    for (int p = 0; p < 48; ++p) {
        const int entry = p < 35 ? 113 + p : 114 + p;
        dac[entry] = Ramp(blues, 7, p);
    }
    Set(dac, 148, 18, 18, 18);

    // 162-188: neutral and bluish greys of the stones, with two dark blues
    // (163, 176) for the shadow of the painted signature.
    for (int k = 0; k < 25; ++k) {
        const int entry = k == 0 ? 162 : (k < 13 ? 163 + k : 164 + k);
        const int v = Lerp(40, 3, k, 24);
        if (k % 2 == 0) {
            Set(dac, entry, v, v, v);
        } else {
            Set(dac, entry, v, v, v + 3);
        }
    }
    Set(dac, 163, 4, 6, 33);
    Set(dac, 176, 6, 8, 26);

    // 189-210: pure blues, 55 down to 2.
    for (int k = 0; k < 22; ++k) Set(dac, 189 + k, 0, 0, Lerp(55, 2, k, 21));

    // 211-230: violet and mauve greys, alternating.
    for (int k = 0; k < 20; ++k) {
        const int v = Lerp(40, 6, k, 19);
        const int g = Lerp(0, v * 7, 1, 10);
        if (k % 2 == 0) {
            Set(dac, 211 + k, v, g, v + 3);
        } else {
            Set(dac, 211 + k, v + 2, g, v);
        }
    }
    // 231-250: violet greys with red = blue, two above green.
    for (int k = 0; k < 20; ++k) {
        const int v = Lerp(24, 2, k, 19);
        Set(dac, 231 + k, v, v - 2, v);
    }
    // 251-255: mauve greys for the lit faces of the nearest stones.
    const uint8_t mauve[5][3] = {{44, 34, 40}, {38, 29, 34}, {34, 24, 29}, {30, 20, 25}, {26, 16, 20}};
    for (int i = 0; i < 5; ++i) Set(dac, 251 + i, mauve[i][0], mauve[i][1], mauve[i][2]);
}

Family FamilyOf(int entry) {
    if (entry < 22 || entry > 255) return Family::Unused;
    if (entry <= 27) return Family::WallNeutral;
    if (entry == 39) return Family::RedHighlight;
    if (entry <= 40) return Family::WallWarm;
    if (entry <= 64) return Family::RedHighlight;
    if (entry <= 89) return Family::RedBody;
    if (entry <= 93) return Family::RedShadow;
    if (entry <= 97) return Family::WallOlive;
    if (entry <= 112) return Family::WallGreen;
    if (entry == 148) return Family::ChromeGrey;
    if (entry <= 161) return Family::BlueLetter;
    if (entry == 163 || entry == 176) return Family::Signature;
    if (entry <= 188) return Family::WallBlue;
    if (entry <= 210) return Family::BlueLetter;
    return Family::WallViolet;
}

int ShadeRamp(int entry) {
    switch (FamilyOf(entry)) {
        case Family::WallViolet:
            // 211-230 alternate violet (blue above red) and mauve (red above
            // blue); 231-250 are grey-violets; 251-255 the lit mauves.
            if (entry <= 230) return (entry - 211) % 2;
            return entry <= 250 ? 2 : 1;
        case Family::WallBlue: {
            // Neutral and bluish greys alternate, around the two dark blues.
            const int k = entry == 162 ? 0 : (entry < 176 ? entry - 163 : entry - 164);
            return k % 2;
        }
        default: return 0;
    }
}

int ShadeRampCount(Family f) {
    if (f == Family::WallViolet) return 3;
    if (f == Family::WallBlue) return 2;
    return 1;
}

bool OnlyPlaced(Family f) { return f == Family::ChromeGrey; }

}  // namespace picture
