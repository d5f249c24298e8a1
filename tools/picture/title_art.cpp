// The title picture put together: the walls, the painted signature and both
// letterings drawn as wanted colours, then the palette applied.
//
// Every part is first worked out as a wanted colour in 6-bit DAC units and a
// set of palette families it may use; only then is each pixel given an
// entry: a wall pixel the nearest shade of its stone's ramp, any other pixel
// the nearest entry of its families. Fix-ups follow: the corridor's far end
// takes its black out from the gap, in the order of its darkness, until the
// background has its exact number of black pixels, and the surfaces around
// it fade down their ramps to meet it; a lone pixel unlike all its
// neighbours on the stones or the red letters takes its neighbours' shade,
// as an artist cleans up by hand; and every entry 22-255 that no pixel chose
// is given to the pixel of its family that wants it most.
#include "title_art.h"

#include <algorithm>
#include <vector>

#include "lettering.h"
#include "paint.h"
#include "stone_walls.h"
#include "title_words.h"

namespace picture {
namespace {

// The painter's mark, the handle lettered by hand with a brush: a slanted
// T with a lifted swash, the lower case leaning with it and the k's tail
// flicked off; each painted pixel casts a one-pixel shadow down and to the
// right onto the stone. The tail's last pixel ('+') is where the brush ran
// dry: the stone's grey shows through the thin paint.
const char* const kSignature[10] = {
    "...############...............##..", ".##......##...................##..", ".........##..............#...##...",
    "........##...................##...", "........##...###..#...#.#...##..##", ".......##...#..##.#...#.#...##.#..",
    ".......##..#...#...#.#.#...##.#...", "......##...#..##...#.#.#...##.#...", "......##....##.##...#..##.##...##.",
    ".....##..........................+",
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
            const Family family = FamilyOf(entry);
            if (!(t.familyMask & Bit(family)) || OnlyPlaced(family)) continue;
            const double d = Distance(t, entry);
            if (best < 0 || d < bestDistance) {
                best = entry;
                bestDistance = d;
            }
        }
        return static_cast<uint8_t>(best < 0 ? 0 : best);
    }
};

// The shades a wall pixel picks from, darkest first: the entries of its
// family on its stone's ramp, then the family's entries on other ramps that
// are brighter than that ramp's brightest, so a lit edge can still go past it.
class WallShades {
public:
    explicit WallShades(const Rgb6* dac) {
        for (int f = 0; f < kFamilies; ++f) {
            for (int r = 0; r < kRamps; ++r) {
                std::vector<Shade>& list = lists_[f][r];
                double top = -1;
                for (int entry = kFirstEntry; entry < kEntryCount; ++entry) {
                    if (static_cast<int>(FamilyOf(entry)) != f || ShadeRamp(entry) != r) continue;
                    list.push_back(Shade{LumaOf(dac[entry]), static_cast<uint8_t>(entry)});
                    if (list.back().luma > top) top = list.back().luma;
                }
                if (list.empty()) continue;
                for (int entry = kFirstEntry; entry < kEntryCount; ++entry) {
                    if (static_cast<int>(FamilyOf(entry)) == f && ShadeRamp(entry) != r && LumaOf(dac[entry]) > top) {
                        list.push_back(Shade{LumaOf(dac[entry]), static_cast<uint8_t>(entry)});
                    }
                }
                std::stable_sort(list.begin(), list.end(),
                                 [](const Shade& a, const Shade& b) { return a.luma < b.luma; });
            }
        }
    }

    // The nearest shade, without dithering, so a stone shows clean bands;
    // then the nudge up or down the ramp for pits and cracks.
    uint8_t Pick(const Target& t) const {
        const int family = __builtin_ctz(t.familyMask);
        const std::vector<Shade>& list = lists_[family][t.ramp];
        const double want = t.want.r;
        const int last = static_cast<int>(list.size()) - 1;
        int at = 0;
        if (want >= list[last].luma) {
            at = last;
        } else if (want > list[0].luma) {
            while (list[at + 1].luma <= want) ++at;
            const double frac = (want - list[at].luma) / (list[at + 1].luma - list[at].luma);
            at += frac > 0.5;
        }
        at += t.nudge;
        return list[at < 0 ? 0 : (at > last ? last : at)].entry;
    }

private:
    static constexpr int kFamilies = 16;
    static constexpr int kRamps = 4;
    struct Shade {
        double luma;
        uint8_t entry;
    };
    static double LumaOf(const Rgb6& e) { return Luma(e.r, e.g, e.b); }
    std::vector<Shade> lists_[kFamilies][kRamps];
};

}  // namespace

bool DrawTitle(TitleArt& art, std::string& error) {
    BuildTitlePalette(art.dac);
    std::vector<Target> targets(kPixels);

    // The stone walls.
    std::vector<double> darkness;
    std::vector<uint8_t> mayFade;
    DrawWalls(targets, darkness, mayFade);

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
            Target& t = targets[(kSignatureTop + row) * kWidth + kSignatureLeft + col];
            if (kSignature[row][col] == '#') {
                t = Target{Bit(Family::BlueLetter), false, Mix(Color{40, 48, 63}, Color{10, 18, 52}, row / 9.0)};
            } else if (kSignature[row][col] == '+') {
                // The one pixel the grey among the blues is placed on.
                t = Target{static_cast<uint16_t>(Bit(Family::BlueLetter) | Bit(Family::ChromeGrey)), false,
                           Color{18, 18, 18}};
            }
        }
    }

    // The title's two words, drawn over the walls' gap.
    DrawTopWords(targets);
    DrawStackedWord(targets);

    // Exact background: the black of the corridor's far end spreads out
    // from the gap, deepest first, until exactly kBlackPixels are black;
    // the walls, ceiling and floor around it fade down their ramps over
    // kFadeWidth to meet it rather than being cut off.
    int fixedBlack = 0;
    std::vector<int> edge;
    for (int i = 0; i < kPixels; ++i) {
        if (targets[i].familyMask == 0) {
            ++fixedBlack;
        } else if (mayFade[i] && targets[i].byLuma) {
            edge.push_back(i);
        }
    }
    const int blackFromEdge = kBlackPixels - fixedBlack;
    if (blackFromEdge <= 0 || blackFromEdge > static_cast<int>(edge.size())) {
        error = "the far end cannot make up the background: " + std::to_string(fixedBlack) + " black pixels before, " +
                std::to_string(edge.size()) + " pixels around the gap to share";
        return false;
    }
    std::stable_sort(edge.begin(), edge.end(), [&](int a, int b) { return darkness[a] < darkness[b]; });
    for (int k = 0; k < blackFromEdge; ++k) targets[edge[k]].familyMask = 0;
    constexpr double kFadeWidth = 16;
    const double rim = darkness[edge[blackFromEdge - 1]];
    for (int i = 0; i < kPixels; ++i) {
        Target& t = targets[i];
        if (t.familyMask == 0 || !t.byLuma) continue;
        const double fade = Smooth((darkness[i] - rim) / kFadeWidth);
        t.want = Color{t.want.r * fade, t.want.g * fade, t.want.b * fade};
    }

    // Palette: the walls by shade, everything else the nearest entry of its
    // families.
    const Picker picker{art.dac};
    const WallShades shades(art.dac);
    for (int i = 0; i < kPixels; ++i) {
        const Target& t = targets[i];
        art.pixels[i] = t.familyMask == 0 ? 0 : (t.byLuma ? shades.Pick(t) : picker.Nearest(t));
    }

    // Clean-up: a stone or red-letter pixel unlike all eight neighbours
    // takes the shade most of its neighbours of the same family share.
    for (int y = 1; y + 1 < kHeight; ++y) {
        for (int x = 1; x + 1 < kWidth; ++x) {
            const int i = y * kWidth + x;
            const Target& t = targets[i];
            const bool red = t.familyMask & (Bit(Family::RedBody) | Bit(Family::RedHighlight) | Bit(Family::RedShadow));
            if (t.familyMask == 0 || !(t.byLuma || red) || t.pinned) continue;
            int best = -1, bestVotes = 0;
            bool alone = true;
            for (int dy = -1; dy <= 1 && alone; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const int n = i + dy * kWidth + dx;
                    if (art.pixels[n] == art.pixels[i]) {
                        alone = false;
                        break;
                    }
                    if (!(Bit(FamilyOf(art.pixels[n])) & t.familyMask)) continue;
                    int votes = 0;
                    for (int ey = -1; ey <= 1; ++ey) {
                        for (int ex = -1; ex <= 1; ++ex) votes += art.pixels[i + ey * kWidth + ex] == art.pixels[n];
                    }
                    if (votes > bestVotes) {
                        best = art.pixels[n];
                        bestVotes = votes;
                    }
                }
            }
            if (alone && best >= 0) art.pixels[i] = static_cast<uint8_t>(best);
        }
    }
    int uses[kEntryCount] = {};
    for (int i = 0; i < kPixels; ++i) ++uses[art.pixels[i]];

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
