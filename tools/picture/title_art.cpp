// The title picture put together: the walls, the painted signature and both
// letterings drawn as wanted colours, then the palette applied.
//
// Every part is first worked out as a wanted colour in 6-bit DAC units and a
// set of palette families it may use; only then is each pixel given the
// nearest entry of its families. Two fix-ups follow: the edge pixels where
// the walls meet the dark ceiling and floor are split so the background gets
// its exact number of black pixels, and every entry 22-255 that no pixel
// chose is given to the pixel of its family that wants it most.
#include "title_art.h"

#include <algorithm>
#include <vector>

#include "lettering.h"
#include "paint.h"
#include "stone_walls.h"

namespace picture {
namespace {

// The painter's mark, a 1-bit drawing; each painted pixel casts a one-pixel
// shadow down and to the right onto the stone.
const char* const kSignature[10] = {
    "..#######.........................",
    ".....##...........................",
    ".....##...........................",
    ".....##...####..##...##..####.....",
    ".....##..##..##..##.##..##..##....",
    ".....##..######...###...##..##....",
    "##...##..##......##.##..##..##....",
    ".#####....####..##...##..####.....",
    "..................................",
    "...#############################..",
};
constexpr int kSignatureLeft = 277;
constexpr int kSignatureTop = 167;

// ---------------------------------------------------------------- palette

struct Picker {
    const Rgb6* dac;

    double Distance(const Target& t, int entry) const {
        const Rgb6& e = dac[entry];
        if (t.byLuma) {
            const double d = Luma(e.r, e.g, e.b) - t.want.r;
            return d * d;
        }
        const double dr = e.r - t.want.r;
        const double dg = e.g - t.want.g;
        const double db = e.b - t.want.b;
        return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    }

    uint8_t Nearest(const Target& t) const {
        int best = -1;
        double bestDistance = 0;
        for (int entry = kFirstEntry; entry < kEntryCount; ++entry) {
            if (!(t.familyMask & Bit(FamilyOf(entry)))) continue;
            const double d = Distance(t, entry);
            if (best < 0 || d < bestDistance) {
                best = entry;
                bestDistance = d;
            }
        }
        return static_cast<uint8_t>(best < 0 ? 0 : best);
    }
};

}  // namespace

bool DrawTitle(TitleArt& art, std::string& error) {
    BuildTitlePalette(art.dac);
    std::vector<Target> targets(kPixels);

    // The stone walls.
    std::vector<double> wallCover;
    std::vector<uint8_t> slantEdge;
    DrawWalls(targets, wallCover, slantEdge);

    // The painted signature on the right wall.
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; kSignature[row][col]; ++col) {
            if (kSignature[row][col] != '#') continue;
            const int x = kSignatureLeft + col;
            const int y = kSignatureTop + row;
            const bool paintedBelow = row + 1 < 10 && kSignature[row + 1][col + 1] == '#';
            if (!paintedBelow) {
                targets[(y + 1) * kWidth + x + 1] = Target{Bit(Family::Signature), false, Color{5, 7, 30}};
            }
        }
    }
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; kSignature[row][col]; ++col) {
            if (kSignature[row][col] != '#') continue;
            const double t = row / 9.0;
            const Color c = Mix(Color{40, 48, 63}, Color{10, 18, 52}, t);
            targets[(kSignatureTop + row) * kWidth + kSignatureLeft + col] = Target{Bit(Family::BlueLetter), false, c};
        }
    }

    // Blue lettering across the top: "ON THE", rows 6-48.
    {
        constexpr int kTop = 6;
        constexpr int kHeightBlue = 43;
        const Glyph glyphs[5] = {
            MakeGlyph('O', 27, kTop, 48, kHeightBlue, 12, 10),
            MakeGlyph('N', 81, kTop, 46, kHeightBlue, 12, 10),
            MakeGlyph('T', 149, kTop, 46, kHeightBlue, 12, 10),
            MakeGlyph('H', 201, kTop, 46, kHeightBlue, 12, 10),
            MakeGlyph('E', 253, kTop, 40, kHeightBlue, 12, 10),
        };
        std::vector<uint8_t> mask;
        RasterGlyphs(glyphs, 5, mask);
        static const GradientStop kBlueFace[] = {
            {0.00, {16, 26, 60}}, {0.46, {54, 58, 63}}, {0.50, {30, 38, 60}},
            {0.53, {0, 0, 14}},   {0.78, {0, 0, 44}},   {0.90, {0, 0, 56}},   {1.00, {22, 32, 62}},
        };
        const Gloss gloss{kBlueFace, 7, Color{55, 59, 63}, Color{8, 16, 58}, Color{0, 0, 6}, 3.2, 0.10};
        DrawGlossy(mask, gloss, Bit(Family::BlueLetter), kTop, kHeightBlue, targets);
        DrawGlint(30, 10, 4, Color{55, 59, 63}, Color{20, 30, 60}, Bit(Family::BlueLetter), targets);
        DrawGlint(289, 44, 4, Color{55, 59, 63}, Color{20, 30, 60}, Bit(Family::BlueLetter), targets);
    }

    // Red letters stacked in the corridor's gap: "TIDE", columns 134-187,
    // rows 54-177, each letter with its own chrome.
    {
        constexpr int kLeft = 134;
        constexpr int kWide = 54;
        constexpr int kTall = 28;
        const int tops[4] = {54, 86, 118, 150};
        const char letters[4] = {'T', 'I', 'D', 'E'};
        static const GradientStop kRedFace[] = {
            {0.00, {50, 2, 2}}, {0.18, {58, 6, 6}}, {0.44, {63, 37, 37}}, {0.49, {60, 14, 14}},
            {0.54, {14, 0, 0}}, {0.88, {63, 0, 0}},   {1.00, {62, 22, 22}},
        };
        const Gloss gloss{kRedFace, 7, Color{63, 30, 30}, Color{50, 3, 3}, Color{5, 0, 0}, 2.3, 0.10};
        for (int k = 0; k < 4; ++k) {
            const double stem = letters[k] == 'I' ? 14 : 12;
            const Glyph g = MakeGlyph(letters[k], kLeft, tops[k], kWide, kTall, stem, 7);
            std::vector<uint8_t> mask;
            RasterGlyphs(&g, 1, mask);
            DrawGlossy(mask, gloss, Bit(Family::RedHighlight) | Bit(Family::RedBody), tops[k], kTall, targets);
        }
        DrawGlint(137, 57, 3, Color{63, 37, 37}, Color{60, 6, 6}, Bit(Family::RedHighlight), targets);
        DrawGlint(183, 173, 3, Color{63, 37, 37}, Color{60, 6, 6}, Bit(Family::RedHighlight), targets);
    }

    // Exact background: split the pixels along the walls' slanted top and
    // bottom edges by how much of each the wall covers, so that exactly
    // kBlackPixels stay black.
    int fixedBlack = 0;
    std::vector<int> edge;
    for (int i = 0; i < kPixels; ++i) {
        if (targets[i].familyMask == 0) {
            ++fixedBlack;
        } else if (slantEdge[i] && targets[i].byLuma) {
            edge.push_back(i);
        }
    }
    const int blackFromEdge = kBlackPixels - fixedBlack;
    if (blackFromEdge < 0 || blackFromEdge > static_cast<int>(edge.size())) {
        error = "the walls' edges cannot make up the background: " + std::to_string(fixedBlack) +
                " black pixels before, " + std::to_string(edge.size()) + " edge pixels to share";
        return false;
    }
    std::stable_sort(edge.begin(), edge.end(), [&](int a, int b) { return wallCover[a] < wallCover[b]; });
    for (int k = 0; k < blackFromEdge; ++k) targets[edge[k]].familyMask = 0;

    // Palette: nearest entry of each pixel's families.
    const Picker picker{art.dac};
    int uses[kEntryCount] = {};
    for (int i = 0; i < kPixels; ++i) {
        art.pixels[i] = targets[i].familyMask ? picker.Nearest(targets[i]) : 0;
        ++uses[art.pixels[i]];
    }

    // Every entry 22-255 shown at least once: an unused one takes over the
    // pixel of its family that comes closest to it, from an entry that can
    // spare it.
    for (int entry = kFirstEntry; entry < kEntryCount; ++entry) {
        if (uses[entry] > 0) continue;
        const uint16_t family = Bit(FamilyOf(entry));
        int best = -1;
        double bestDistance = 0;
        for (int i = 0; i < kPixels; ++i) {
            if (!(targets[i].familyMask & family) || uses[art.pixels[i]] < 2) continue;
            const double d = picker.Distance(targets[i], entry);
            if (best < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best < 0) {
            error = "no pixel can show entry " + std::to_string(entry);
            return false;
        }
        --uses[art.pixels[best]];
        art.pixels[best] = static_cast<uint8_t>(entry);
        ++uses[entry];
    }
    return true;
}

}  // namespace picture
