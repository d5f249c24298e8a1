// The corridor: two stone walls whose courses, coping and footing all run
// to one vanishing point, a dark vaulted ceiling and a flagged floor between
// them. Neighbouring stones share their greys in broad patches; the walls
// are weathered as stone is, by rain streaks from the coping, rising damp
// with a ragged tide line and pitted, spalling patches, rather than by even
// noise. Supersampled so the converging joints stay smooth.
#include "stone_walls.h"

#include <cmath>

namespace picture {
namespace {

// The corridor: one vanishing point, walls from the screen's side edges to
// the far end, ceiling and floor left dark.
// The walls' coping meets the side edges at row 51 and their footing at the
// bottom row, so both edges slope to the vanishing point across the whole
// width.
constexpr double kVanishX = 160.5;
constexpr double kVanishY = 125.5;
constexpr double kFarEnd = 0.2585;   // nearness (1 at the side edges) where the walls stop
constexpr double kHalfHeight = 75;   // wall half-height at the side edges, pixels
constexpr double kCourse = 18.75;    // stone course height, pixels at the side edges: 8 courses
constexpr double kStone = 0.30;      // stone length in depth units (1 = side edge distance)
constexpr double kDepthToPixels = 160.5;
constexpr double kMortar = 1.9;      // joint width, pixels at the side edges
constexpr double kFlag = 40;         // floor flag width, pixels at the side edges
constexpr double kFlagDepth = 0.45;  // floor flag length in depth units
constexpr double kRib = 0.62;        // ceiling rib spacing in depth units

struct WallSample {
    bool wall;
    bool mortar;
    bool interior;  // a stone's flat face, clear of its bevelled edges
    bool crack;
    uint16_t family;
    int8_t ramp;     // the stone's own shade ramp within its family
    uint32_t stone;  // which stone, for its speckle; 0 for joints and coping
    double luma;     // wanted brightness, 6-bit units
    double wear;     // 0-1: how pitted the face is here
};

// A ceiling or floor sample between the walls.
struct SurfaceSample {
    bool surface;
    bool floor;
    double luma;
    double lit;  // the lamp's light alone, without the stone's texture
};

// A stone's greys follow the quarry's beds: a broad field over the wall,
// only nudged by the stone itself, so neighbours mostly share a family and
// the damp lower courses turn green and olive.
Family StoneFamily(double wx, double rise, uint32_t h, int side) {
    const double bed = Noise(wx / 70.0, rise / 40.0, 17u + side) + 0.22 * (Unit(h) - 0.5);
    if (rise < 16 && (h & 3) != 0) return (h & 8) ? Family::WallGreen : Family::WallOlive;
    if (bed < 0.56) return Family::WallViolet;
    if (bed < 0.70) return Family::WallBlue;
    if (bed < 0.84) return Family::WallNeutral;
    return Family::WallGreen;
}

// The joint before stone `j` of course `course`, in depth units.
double Joint(int j, int course, int side) {
    const double stagger = (course & 1) ? 0.5 : 0.0;
    const double jitter = (Unit(Hash(j, course, 71u + side)) - 0.5) * 0.3;
    return (j + stagger + jitter) * kStone;
}

double Nearness(double sx) {
    return sx < kVanishX ? (kVanishX - sx) / kVanishX : (sx - kVanishX) / (kWidth - kVanishX);
}

WallSample SampleWall(double sx, double sy) {
    WallSample out{false, false, false, false, 0, 0, 0, 0, 0};
    if (sy < kWallTop) return out;
    const int side = sx < kVanishX ? 0 : 1;
    const double near = Nearness(sx);
    if (near < kFarEnd) return out;
    const double height = (sy - kVanishY) / near;  // pixels at the side edges
    if (height < -kHalfHeight || height > kHalfHeight) return out;
    out.wall = true;
    const double depth = 1.0 / near;  // 1 at the side edges

    // Light: a lamp behind the viewer, falling off down the corridor and
    // towards ceiling and floor.
    const double s = (near - kFarEnd) / (1.0 - kFarEnd);
    const double v = height / kHalfHeight;
    const double light = (0.15 + 0.85 * s * (0.55 + 0.45 * s)) * (1.0 - 0.32 * v * v);

    const double rise = kHalfHeight - height;  // up from the footing, pixels at the side edges
    const int course = static_cast<int>(std::floor(rise / kCourse));
    const double inCourse = rise - course * kCourse;
    int j = static_cast<int>(std::floor(depth / kStone)) + 1;
    while (Joint(j, course, side) > depth) --j;
    while (Joint(j + 1, course, side) <= depth) ++j;
    const double along = (depth - Joint(j, course, side)) * kDepthToPixels;
    const double length = (Joint(j + 1, course, side) - Joint(j, course, side)) * kDepthToPixels;
    const double wx = depth * kDepthToPixels;

    // Rising damp: the lower courses darken up to a ragged tide line.
    const double tide = 20 + 16 * Noise(wx / 18.0, 4.5, 95u + side);
    const double damp = Clamp01((tide - rise) / 10.0);

    // The coping along the wall's top, its footing and the worn corner where
    // it ends catch the lamp, so the walls' outline still reads where the
    // light has died down the corridor.
    const bool coping = rise < 2.5 || kHalfHeight * 2 - rise < 3.0;
    if (coping || near < kFarEnd + 0.008) {
        out.family = Bit(Family::WallNeutral);
        out.luma = 40.0 * light * (coping ? 0.95 : 0.75);
        return out;
    }
    if (inCourse < kMortar || along < kMortar) {
        out.mortar = true;
        out.family = Bit(Family::WallWarm);
        out.luma = 40.0 * light * 0.30 * (1 - 0.35 * damp);
        return out;
    }
    const uint32_t id = Hash(j, course, 13u + side);
    const double middle = (Joint(j, course, side) + Joint(j + 1, course, side)) / 2 * kDepthToPixels;
    const Family family = StoneFamily(middle, (course + 0.5) * kCourse, id, side);
    out.family = Bit(family);
    const double bedRamp = Noise(middle / 55.0, course * 0.7, 53u + side);
    out.ramp = static_cast<int8_t>(static_cast<int>(bedRamp * ShadeRampCount(family) * 0.999));
    out.stone = id | 1u;
    // Each stone's own tone, and broad weathered patches across it; the fine
    // speckle is set pixel by pixel afterwards, on the screen's own grid.
    const double tone = 0.78 + 0.20 * Unit(Hash(j, course, 29u + side));
    const double coarse = Noise(wx / 7.0, rise / 7.0, 3u + side);
    double b = tone * (0.74 + 0.30 * coarse);
    // Rain run off the coping: dark streaks of their own lengths down from
    // the top, fading as they go.
    const double streak = Smooth((Noise(wx / 3.5, 0.5, 91u + side) - 0.56) / 0.2);
    const double run = 28 + 80 * Noise(wx / 11.0, 2.5, 93u + side);
    b -= 0.30 * streak * Clamp01(1 - (kHalfHeight * 2 - rise) / run);
    b -= 0.22 * damp;
    // Spalling: patches where the face has flaked are pitted and a little
    // darker; elsewhere it stays smooth.
    out.wear = Smooth((Noise(wx / 26.0, rise / 20.0, 97u + side) - 0.45) / 0.35);
    b -= 0.08 * out.wear;
    // Bevelled stone edges: tops catch the lamp, undersides fall into shade,
    // the far end of each block faces back towards the light.
    const double top = kCourse - inCourse;
    const double bottom = inCourse - kMortar;
    const double nearEnd = along - kMortar;
    const double farEnd = length - along;
    if (top < 2.2) b += 0.24 * (1 - top / 2.2);
    if (bottom < 2.6) b -= 0.34 * (1 - bottom / 2.6);
    if (farEnd < 2.4) b += 0.14 * (1 - farEnd / 2.4);
    if (nearEnd < 2.0) b -= 0.16 * (1 - nearEnd / 2.0);
    out.interior = top >= 2.2 && bottom >= 2.6 && farEnd >= 2.4 && nearEnd >= 2.0;
    // A few cracks running across the larger blocks.
    const double crackLine = inCourse - kCourse * (0.35 + 0.4 * Unit(Hash(j, course, 41u + side))) -
                             (along - length / 2) * (Unit(Hash(j, course, 43u + side)) - 0.5);
    out.crack = (Hash(j, course, 47u + side) & 3) == 0 && crackLine > -0.45 && crackLine < 0.45 && nearEnd > 3 &&
                farEnd > 3;
    out.luma = 40.0 * light * (b < 0.05 ? 0.05 : b);
    return out;
}

// The ceiling and the floor between the walls: a violet vault crossed by
// ribs, grey-green flags whose joints run to the vanishing point. Both are
// lit least down the middle, where the corridor goes black.
SurfaceSample SampleSurface(double sx, double sy) {
    SurfaceSample out{false, false, 0, 0};
    if (sy < kWallTop) return out;
    const double near = Nearness(sx);
    if (near < kFarEnd) return out;
    out.floor = sy >= kVanishY;
    const double nc = (out.floor ? sy - kVanishY : kVanishY - sy) / kHalfHeight;
    if (nc <= near) return out;  // the wall itself
    out.surface = true;
    const double u = (sx - kVanishX) / nc;  // across, pixels at the side edges
    const double depth = 1.0 / nc;
    const double s = Clamp01((nc - kFarEnd) / (1.0 - kFarEnd));
    const double light = 0.15 + 0.85 * s * (0.55 + 0.45 * s);
    const double toWall = Smooth(std::fabs(u) / kVanishX);  // 1 at the walls' feet
    out.lit = light * (0.85 + 0.15 * toWall);
    double b;
    if (out.floor) {
        const int row = static_cast<int>(std::floor(depth / kFlagDepth));
        const double across = u / kFlag + ((row & 1) ? 0.5 : 0.0);
        const double inFlag = (across - std::floor(across)) * kFlag;
        const double inRow = (depth / kFlagDepth - row) * kFlagDepth * kDepthToPixels;
        const bool joint = inFlag < 1.8 || inRow < 2.2;
        b = joint ? 0.40 : 0.80 + 0.30 * Noise(u / 14.0, depth * 6.0, 111u + row);
        out.luma = 40.0 * 0.50 * light * (0.30 + 0.70 * toWall) * b;
    } else {
        const double r = depth / kRib;
        const double inRib = r - std::floor(r);
        b = inRib < 0.10 ? 1.10 : (inRib < 0.18 ? 0.50 : 0.78 + 0.25 * Noise(u / 20.0, depth * 5.0, 113u));
        out.luma = 40.0 * 0.38 * light * (0.30 + 0.70 * toWall) * b;
    }
    return out;
}

// One pixel's subsamples gathered: the family and shade ramp most of them
// belong to, and whether all of them lie on one stone's flat face.
struct WallPixel {
    int walls = 0;
    int endCut = 0;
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

// The speckle of a stone's face, pixel by pixel: pits, each a dark pixel
// with the lit lip below it, and a few pale flecks. Thick in the spalled
// patches and sparse on sound stone, and none down the corridor where a
// stone is only a few pixels across.
void Speckle(const std::vector<uint32_t>& stoneAt, const std::vector<float>& wear, std::vector<Target>& targets) {
    std::vector<uint8_t> pit(kPixels, 0);
    for (int y = kWallTop + 1; y + 1 < kHeight; ++y) {
        for (int x = 1; x + 1 < kWidth; ++x) {
            const int i = y * kWidth + x;
            const uint32_t stone = stoneAt[i];
            if (stone == 0 || stoneAt[i + kWidth] != stone) continue;
            const double near = Nearness(x + 0.5);
            const double reach = Smooth((near - 0.34) / 0.30);
            if (reach <= 0) continue;
            // Not beside another pit: each one stands alone.
            if (pit[i - 1] || pit[i - kWidth] || pit[i - kWidth - 1] || pit[i - kWidth + 1]) continue;
            const double density = reach * (0.004 + 0.075 * wear[i]);
            const double roll = Unit(Hash(x, y, 101u));
            if (roll < density) {
                pit[i] = 1;
                targets[i].nudge = -2;
                targets[i + kWidth].nudge = 1;
            } else if (roll > 1.0 - density * 0.35 && targets[i].nudge == 0) {
                targets[i].nudge = 1;
            }
        }
    }
}

}  // namespace

void DrawWalls(std::vector<Target>& targets, std::vector<double>& fadeOrder, std::vector<uint8_t>& mayFade) {
    fadeOrder.assign(kPixels, 0.0);
    mayFade.assign(kPixels, 0);
    std::vector<uint32_t> stoneAt(kPixels, 0);  // stone of a pixel wholly on one stone's face
    std::vector<float> wear(kPixels, 0.0f);
    for (int y = kWallTop; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            WallPixel p;
            int surfaces = 0, floors = 0;
            double surfaceLuma = 0, surfaceLit = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double px = x + (sx + 0.5) / kSub;
                    const double py = y + (sy + 0.5) / kSub;
                    if (Nearness(px) < kFarEnd) ++p.endCut;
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
                        surfaceLit += f.lit;
                    }
                }
            }
            const int i = y * kWidth + x;
            if (surfaces > 0 && p.walls * 2 < kSub * kSub) {
                // Ceiling or floor: these are the pixels that go black
                // where the corridor's light gives out, the least lit first,
                // so the black's edge follows the light and not the texture.
                const double luma = surfaceLuma / surfaces;
                const bool floor = floors * 2 >= surfaces;
                Target t{Bit(floor ? Family::WallGreen : Family::WallViolet), true, Color{luma, luma, luma}};
                t.ramp = floor ? 0 : 2;
                targets[i] = t;
                mayFade[i] = 1;
                fadeOrder[i] = surfaceLit / surfaces;
                continue;
            }
            if (p.walls == 0) continue;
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
    Speckle(stoneAt, wear, targets);
}

}  // namespace picture
