// The corridor: two stone walls whose courses, coping and footing all run
// to one vanishing point, the ceiling above their coping and the floor
// below their footing, with beams and flag joints running to the same
// point. One lamp behind the viewer lights it: the stones are brightest at
// mid-depth at the letters' height and darken towards the screen's corners,
// and everything falls away down its ramps into the black of the far end.
// The stones are one grey with rare accent stones; each has a lit top edge,
// a shadowed underside and the mortar sunk behind, and weathers as stone
// does: stains running down from the coping, rising damp, pits in small
// clusters, chipped corners, and cracks that follow the joints and branch.
// Supersampled so the converging joints stay smooth.
#include "stone_walls.h"

#include <cmath>

namespace picture {
namespace {

constexpr double kVanishX = 160.5;
constexpr double kVanishY = 125.5;
constexpr double kFarEnd = 0.16;    // nearness (1 at the side edges) where the walls give out
constexpr double kHalfHeight = 75;  // wall half-height at the side edges, pixels
constexpr double kCourse = 18.75;   // stone course height, pixels at the side edges: 8 courses
constexpr double kStone = 0.30;     // stone length in depth units (1 = side edge distance)
constexpr double kDepthToPixels = 160.5;
constexpr double kMortar = 1.7;      // joint width, pixels at the side edges
constexpr double kFlag = 38;         // floor flag width, pixels at the side edges
constexpr double kFlagDepth = 0.42;  // floor flag length in depth units
constexpr double kBeam = 40;         // ceiling beam spacing across, pixels at the side edges
constexpr double kRib = 0.55;        // ceiling rib spacing in depth units
// The far end's darkness: its outline is widest at the vanishing point's
// height and narrows towards the top and bottom rows, so the walls fall
// into it first and the near ceiling and floor last.
constexpr double kLens = 1.0;
// The letters' height on the walls, where the lamp's light is strongest
// (wall units: -1 the coping, +1 the footing).
constexpr double kLitHeight = -0.15;

struct WallSample {
    bool wall;
    bool crack;
    uint16_t family;
    int8_t ramp;     // the stone's own shade ramp within its family
    uint32_t stone;  // which stone, for its pits; 0 for joints and coping
    bool interior;   // on a stone's flat face, clear of its edges
    double luma;     // wanted brightness, 6-bit units
    double wear;     // 0-1: how pitted the face is here
};

// A ceiling or floor sample beside the walls.
struct SurfaceSample {
    bool surface;
    bool floor;
    double luma;
};

double Nearness(double sx) {
    return sx < kVanishX ? (kVanishX - sx) / kVanishX : (sx - kVanishX) / (kWidth - kVanishX);
}

// The lamp's light at nearness `n` and height `v` (wall units): dies down
// the corridor, eases off towards the screen's side edges, and falls off
// above and below the letters' height.
double Light(double n, double v) {
    const double far = Smooth((n - 0.17) / 0.56);
    const double edge = 1.0 - 0.30 * Smooth((n - 0.70) / 0.30);
    const double dv = v - kLitHeight;
    const double height = 1.0 - 0.42 * dv * dv;
    return (0.10 + 0.90 * far) * edge * height;
}

// The joint before stone `j` of course `course`, in depth units.
double Joint(int j, int course, int side) {
    const double stagger = (course & 1) ? 0.5 : 0.0;
    const double jitter = (Unit(Hash(j, course, 71u + side)) - 0.5) * 0.3;
    return (j + stagger + jitter) * kStone;
}

// One grey for the wall, a rare stone of another kind among it.
void StoneKind(uint32_t h, Family& family, int8_t& ramp) {
    family = Family::WallBlue;
    ramp = 0;
    switch (h % 31) {
        case 0: family = Family::WallViolet; break;
        case 1:
        case 2:
            family = Family::WallViolet;
            ramp = 2;
            break;
        case 3:
        case 4: ramp = 1; break;
        case 5: family = Family::WallGreen; break;
        case 6: family = Family::WallOlive; break;
        case 7:
            family = Family::WallViolet;
            ramp = 1;
            break;
        default: break;
    }
}

WallSample SampleWall(double sx, double sy) {
    WallSample out{false, false, 0, 0, 0, false, 0, 0};
    if (sy < kWallTop) return out;
    const int side = sx < kVanishX ? 0 : 1;
    const double near = Nearness(sx);
    if (near < kFarEnd) return out;
    const double height = (sy - kVanishY) / near;  // pixels at the side edges
    if (height < -kHalfHeight || height > kHalfHeight) return out;
    out.wall = true;
    const double depth = 1.0 / near;  // 1 at the side edges
    const double v = height / kHalfHeight;
    const double light = Light(near, v);

    const double rise = kHalfHeight - height;  // up from the footing, pixels at the side edges
    const double fromTop = kHalfHeight * 2 - rise;
    const double wx = depth * kDepthToPixels;
    // The coping along the wall's top and its footing: one dressed course
    // each, lit along its face and dark under its lip.
    if (fromTop < 3.2 || rise < 2.6) {
        out.family = Bit(Family::WallNeutral);
        const double lip = fromTop < 3.2 ? (fromTop > 2.4 ? 0.45 : 1.0) : (rise < 0.8 ? 0.55 : 0.85);
        out.luma = 40.0 * light * lip;
        return out;
    }
    const int course = static_cast<int>(std::floor(rise / kCourse));
    const double inCourse = rise - course * kCourse;
    int j = static_cast<int>(std::floor(depth / kStone)) + 1;
    while (Joint(j, course, side) > depth) --j;
    while (Joint(j + 1, course, side) <= depth) ++j;
    const double along = (depth - Joint(j, course, side)) * kDepthToPixels;
    const double length = (Joint(j + 1, course, side) - Joint(j, course, side)) * kDepthToPixels;

    // Rising damp: the lower courses darken up to a ragged tide line.
    const double tide = 18 + 14 * Noise(wx / 22.0, 4.5, 95u + side);
    const double damp = Clamp01((tide - rise) / 8.0);

    // Mortar, sunk behind the stones' faces.
    if (inCourse < kMortar || along < kMortar) {
        out.family = Bit(Family::WallWarm);
        out.luma = 40.0 * light * 0.24 * (1 - 0.3 * damp);
        return out;
    }
    const uint32_t id = Hash(j, course, 13u + side);
    Family family;
    StoneKind(id >> 8, family, out.ramp);
    out.family = Bit(family);
    out.stone = id | 1u;
    // Each stone's own tone and broad, soft variation across its face.
    // The accent stones are darker than the wall's grey, so they keep to
    // their own ramp's greys.
    const double tone = (family == Family::WallBlue ? 1.0 : 0.80) * (0.88 + 0.12 * Unit(Hash(j, course, 29u + side)));
    const double coarse = Noise(wx / 9.0, rise / 9.0, 3u + side);
    double b = tone * (0.90 + 0.14 * coarse);
    // Stains run down from the coping, each its own length, fading out.
    const double streak = Smooth((Noise(wx / 4.0, 0.5, 91u + side) - 0.58) / 0.18);
    const double run = 24 + 70 * Noise(wx / 13.0, 2.5, 93u + side);
    b -= 0.24 * streak * Clamp01(1 - fromTop / run);
    b -= 0.20 * damp;
    // Spalled patches, where the pits gather.
    out.wear = Smooth((Noise(wx / 24.0, rise / 18.0, 97u + side) - 0.45) / 0.35);
    // The stone's edges: the top catches the lamp, the underside falls into
    // shade, and the end that faces back up the corridor towards the lamp
    // is lit a little; the other end is in shadow.
    const double top = kCourse - inCourse;
    const double bottom = inCourse - kMortar;
    const double nearEnd = along - kMortar;
    const double farEnd = length - along;
    const bool lipTop = top < 1.4;
    const bool lipBottom = bottom < 2.0;
    if (lipTop) b += 0.30;
    if (lipBottom) b -= 0.32;
    if (!lipTop && !lipBottom && farEnd < 1.6) b += 0.14;
    if (!lipTop && !lipBottom && nearEnd < 1.4) b -= 0.16;
    // A chipped corner on some stones: the top corner nearest the viewer.
    if ((id & 7) == 3 && nearEnd + top < 4.0) b -= 0.30;
    out.interior = !lipTop && !lipBottom && farEnd >= 1.6 && nearEnd >= 1.4;
    // The red letters' glow: a faint warm edge on the stone ends that face
    // them, at their height and mid-depth.
    if (farEnd < 1.6 && !lipBottom && near > 0.28 && near < 0.72 && v > -0.75 && v < 0.55) {
        out.family = Bit(Family::WallViolet);
        out.ramp = 1;
        b += 0.12;
    }
    // Cracks follow a stone's top joint a little below it, then branch
    // down across the face.
    if ((Hash(j, course, 47u + side) % 5) == 0 && nearEnd > 2 && farEnd > 2) {
        const double start = length * (0.15 + 0.3 * Unit(Hash(j, course, 41u + side)));
        const double runAlong = top - 3.2 - 0.8 * Noise(along / 3.0, course, 43u + side);
        const double branchAt = start + length * 0.25;
        const double branch = top - 3.2 - (along - branchAt) * 0.55;
        out.crack = (along > start && along < start + length * 0.5 && std::fabs(runAlong) < 0.45) ||
                    (along > branchAt && along < branchAt + 9 && std::fabs(branch) < 0.45);
    }
    out.luma = 40.0 * light * (b < 0.05 ? 0.05 : b);
    return out;
}

// The ceiling above the walls and the floor below them: beams along the
// corridor and ribs across it overhead, flags whose joints run to the
// vanishing point underfoot.
SurfaceSample SampleSurface(double sx, double sy) {
    SurfaceSample out{false, false, 0};
    if (sy < kWallTop) return out;
    const double near = Nearness(sx);
    if (near < kFarEnd) return out;
    out.floor = sy >= kVanishY;
    const double nc = (out.floor ? sy - kVanishY : kVanishY - sy) / kHalfHeight;
    if (nc <= near) return out;  // the wall itself
    out.surface = true;
    const double u = (sx - kVanishX) / nc;  // across, pixels at the side edges
    const double fromWall = kVanishX - std::fabs(u);
    const double depth = 1.0 / nc;
    const double light = Light(nc, out.floor ? 1.0 : -1.0);
    double b;
    if (out.floor) {
        const int row = static_cast<int>(std::floor(depth / kFlagDepth));
        const double across = fromWall / kFlag + ((row & 1) ? 0.5 : 0.0);
        const double inFlag = (across - std::floor(across)) * kFlag;
        const double inRow = (depth / kFlagDepth - row) * kFlagDepth * kDepthToPixels;
        if (inFlag < 1.6 || inRow < 2.0) {
            b = 0.35;
        } else {
            b = 0.86 + 0.14 * Noise(fromWall / 16.0, depth * 5.0, 111u + row);
            if (inRow < 4.0) b += 0.12;  // the flag's near edge, worn bright
        }
        out.luma = 40.0 * 0.62 * light * b;
    } else {
        const double across = fromWall / kBeam;
        const double inBeam = (across - std::floor(across)) * kBeam;
        const double r = depth / kRib;
        const double inRib = (r - std::floor(r)) * kRib * kDepthToPixels;
        if (inRib < 3.0) {
            b = inRib < 1.2 ? 1.05 : 0.45;  // the rib's lit underside, then its shadow
        } else if (inBeam < 6.0) {
            b = inBeam < 1.5 ? 1.0 : 0.80;  // a beam along the corridor, its edge catching the light
        } else {
            b = 0.55 + 0.12 * Noise(fromWall / 20.0, depth * 4.0, 113u);
        }
        out.luma = 40.0 * 0.50 * light * b;
    }
    return out;
}

// One pixel's subsamples gathered: the family and shade ramp most of them
// belong to, and whether all of them lie on one stone's flat face.
struct WallPixel {
    int walls = 0;
    int cracks = 0;
    double lumaSum = 0;
    double wearSum = 0;
    uint32_t stone = 0;
    bool interior = true;
    uint32_t keys[16] = {};
    int votes[16] = {};
    int kinds = 0;

    void Add(const WallSample& s) {
        ++walls;
        lumaSum += s.luma;
        wearSum += s.wear;
        cracks += s.crack;
        if (walls == 1) stone = s.stone;
        interior = interior && s.interior && s.stone == stone;
        const uint32_t key = static_cast<uint32_t>(s.family) << 4 | static_cast<uint32_t>(s.ramp);
        int k = 0;
        while (k < kinds && keys[k] != key) ++k;
        if (k == kinds) keys[kinds++] = key;
        ++votes[k];
    }

    uint32_t Winner() const {
        int winner = 0;
        for (int k = 1; k < kinds; ++k) {
            if (votes[k] > votes[winner]) winner = k;
        }
        return keys[winner];
    }
};

// Pits on a stone's face, pixel by pixel: small clusters of two to four
// dark pixels, each with its lit lip below, gathered in the spalled
// patches; none down the corridor where a stone is only a few pixels
// across.
void Pits(const std::vector<uint32_t>& stoneAt, const std::vector<float>& wear, std::vector<Target>& targets) {
    std::vector<uint8_t> pit(kPixels, 0);
    for (int y = kWallTop + 2; y + 3 < kHeight; ++y) {
        for (int x = 2; x + 3 < kWidth; ++x) {
            const int i = y * kWidth + x;
            const uint32_t stone = stoneAt[i];
            if (stone == 0) continue;
            const double reach = Smooth((Nearness(x + 0.5) - 0.40) / 0.25);
            if (reach <= 0) continue;
            const double density = reach * (0.0015 + 0.020 * wear[i]);
            const uint32_t h = Hash(x, y, 101u);
            if (Unit(h) >= density) continue;
            // The cluster: two side by side, or a square of four.
            const int cells[4] = {i, i + 1, i + kWidth, i + kWidth + 1};
            const int count = (h >> 28) & 1 ? 4 : 2;
            bool clear = true;
            for (int k = 0; k < count; ++k)
                clear = clear && stoneAt[cells[k]] == stone && stoneAt[cells[k] + kWidth] == stone;
            for (int dy = -2; dy <= 2 && clear; ++dy) {
                for (int dx = -2; dx <= 3 && clear; ++dx) clear = !pit[i + dy * kWidth + dx];
            }
            if (!clear) continue;
            for (int k = 0; k < count; ++k) {
                pit[cells[k]] = 1;
                targets[cells[k]].nudge = -2;
            }
            const int lip = count == 4 ? i + 2 * kWidth : i + kWidth;
            targets[lip].nudge = 1;
            targets[lip + 1].nudge = 1;
        }
    }
}

}  // namespace

void DrawWalls(std::vector<Target>& targets, std::vector<double>& darkness, std::vector<uint8_t>& mayFade) {
    darkness.assign(kPixels, 1e9);
    mayFade.assign(kPixels, 0);
    std::vector<uint32_t> stoneAt(kPixels, 0);  // stone of a pixel wholly on one stone's face
    std::vector<float> wear(kPixels, 0.0f);
    for (int y = kWallTop; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            // The far end's darkness: its place in the order the black
            // spreads out from the gap.
            double v = (y + 0.5 - kVanishY) / kHalfHeight;
            v = v < 0 ? -v : v;
            v = v > 1 ? 1 : v;
            const double v2 = v * v;
            darkness[i] = std::fabs(x + 0.5 - kVanishX) / (1.0 + kLens * (1.0 - v2 * v2));
            // The gap between the walls holds only the letters and the dark.
            if (x >= 134 && x <= 187) continue;
            WallPixel p;
            int surfaces = 0, floors = 0;
            double surfaceLuma = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double px = x + (sx + 0.5) / kSub;
                    const double py = y + (sy + 0.5) / kSub;
                    const WallSample s = SampleWall(px, py);
                    if (s.wall) {
                        p.Add(s);
                        continue;
                    }
                    const SurfaceSample f = SampleSurface(px, py);
                    if (f.surface) {
                        ++surfaces;
                        floors += f.floor;
                        surfaceLuma += f.luma;
                    }
                }
            }
            mayFade[i] = x >= kDarkLeft && x <= kDarkRight;
            if (surfaces > 0 && p.walls * 2 < kSub * kSub) {
                const double luma = surfaceLuma / surfaces;
                const bool floor = floors * 2 >= surfaces;
                Target t{Bit(floor ? Family::WallGreen : Family::WallViolet), true, Color{luma, luma, luma}};
                t.ramp = floor ? 0 : 2;
                targets[i] = t;
                continue;
            }
            if (p.walls == 0) {
                mayFade[i] = 0;
                continue;
            }
            const double luma = p.lumaSum / p.walls;
            const uint32_t key = p.Winner();
            Target t{static_cast<uint16_t>(key >> 4), true, Color{luma, luma, luma}};
            t.ramp = static_cast<int8_t>(key & 15);
            // A crack is a crisp line of pixels two shades down.
            if (p.cracks * 4 >= kSub * kSub) t.nudge = -2;
            targets[i] = t;
            wear[i] = static_cast<float>(p.wearSum / p.walls);
            if (p.walls == kSub * kSub && p.interior && p.cracks == 0) stoneAt[i] = p.stone;
        }
    }
    Pits(stoneAt, wear, targets);
}

}  // namespace picture
