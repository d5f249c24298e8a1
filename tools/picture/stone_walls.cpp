// The corridor's walls: stone courses in perspective, each stone with its
// own family of greys, its tone, bevelled edges and cracks; mortar joints,
// the lit coping and footing. Supersampled so the converging joints stay
// smooth.
#include "stone_walls.h"

#include <cmath>

namespace picture {
namespace {

// The corridor: one vanishing point, walls from the screen's side edges to
// the far end, ceiling and floor left dark.
constexpr double kVanishX = 160.5;
constexpr double kVanishY = 125.0;
constexpr double kFarEnd = 0.2585;  // nearness (1 at the side edges) where the walls stop
constexpr double kHalfHeight = 147;  // wall half-height at the side edges, pixels
constexpr double kCourse = 21.5;     // stone course height, pixels at the side edges
constexpr double kStone = 0.28;      // stone length in depth units (1 = side edge distance)
constexpr double kDepthToPixels = 160.5;
constexpr double kMortar = 2.2;      // joint width, pixels at the side edges

struct WallSample {
    bool wall;
    bool mortar;
    bool interior;  // a stone's flat face, clear of its bevelled edges
    bool crack;
    uint16_t family;
    int8_t ramp;     // the stone's own shade ramp within its family
    uint32_t stone;  // which stone, for its speckle; 0 for joints and coping
    double luma;     // wanted brightness, 6-bit units
};

Family StoneFamily(uint32_t h) {
    const uint32_t pick = h % 100;
    if (pick < 44) return Family::WallViolet;
    if (pick < 70) return Family::WallBlue;
    if (pick < 84) return Family::WallNeutral;
    if (pick < 95) return Family::WallGreen;
    return Family::WallOlive;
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
    WallSample out{false, false, false, false, 0, 0, 0, 0};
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

    const double rise = height + kHalfHeight;
    const int course = static_cast<int>(std::floor(rise / kCourse));
    const double inCourse = rise - course * kCourse;
    int j = static_cast<int>(std::floor(depth / kStone)) + 1;
    while (Joint(j, course, side) > depth) --j;
    while (Joint(j + 1, course, side) <= depth) ++j;
    const double along = (depth - Joint(j, course, side)) * kDepthToPixels;
    const double length = (Joint(j + 1, course, side) - Joint(j, course, side)) * kDepthToPixels;
    const double wx = depth * kDepthToPixels;

    // The coping along the wall's top, its footing and the worn corner where
    // it ends catch the lamp, so the walls' outline still reads where the
    // light has died down the corridor.
    const bool coping = rise < 3.0 || kHalfHeight - height < 2.5;
    if (coping || near < kFarEnd + 0.008) {
        out.family = Bit(Family::WallNeutral);
        out.luma = 40.0 * light * (coping ? 0.95 : 0.75);
        return out;
    }
    if (inCourse < kMortar || along < kMortar) {
        out.mortar = true;
        out.family = Bit(Family::WallWarm);
        out.luma = 40.0 * light * 0.30;
        return out;
    }
    const uint32_t id = Hash(j, course, 13u + side);
    const Family family = StoneFamily(id);
    out.family = Bit(family);
    out.ramp = static_cast<int8_t>(Hash(j, course, 53u + side) % static_cast<uint32_t>(ShadeRampCount(family)));
    out.stone = id | 1u;
    // Each stone's own tone, and broad weathered patches across it; the fine
    // speckle is set pixel by pixel afterwards, on the screen's own grid.
    const double tone = 0.72 + 0.30 * Unit(Hash(j, course, 29u + side));
    const double coarse = Noise(wx / 7.0, height / 7.0, 3u + side);
    double b = tone * (0.74 + 0.30 * coarse);
    // Bevelled stone edges: tops catch the lamp, undersides fall into shade,
    // the far end of each block faces back towards the light.
    const double top = inCourse - kMortar;
    const double bottom = kCourse - inCourse;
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

// One pixel's subsamples gathered: the family and shade ramp most of them
// belong to, and whether all of them lie on one stone's flat face.
struct WallPixel {
    int walls = 0;
    int endCut = 0;
    int cracks = 0;
    double lumaSum = 0;
    uint32_t stone = 0;
    bool interior = true;
    uint32_t keys[16] = {};
    int votes[16] = {};
    int kinds = 0;

    void Add(const WallSample& s) {
        ++walls;
        lumaSum += s.luma;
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
// with the lit lip below it, and a few pale flecks. Denser on some stones
// than others, and none down the corridor where a stone is only a few
// pixels across.
void Speckle(const std::vector<uint32_t>& stoneAt, std::vector<Target>& targets) {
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
            const double density = reach * (0.012 + 0.040 * Unit(Hash(static_cast<int32_t>(stone), 0, 61u)));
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

void DrawWalls(std::vector<Target>& targets, std::vector<double>& wallCover, std::vector<uint8_t>& slantEdge) {
    wallCover.assign(kPixels, 0.0);
    slantEdge.assign(kPixels, 0);
    std::vector<uint32_t> stoneAt(kPixels, 0);  // stone of a pixel wholly on one stone's face
    for (int y = kWallTop; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            WallPixel p;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double px = x + (sx + 0.5) / kSub;
                    const double py = y + (sy + 0.5) / kSub;
                    if (Nearness(px) < kFarEnd) ++p.endCut;
                    const WallSample s = SampleWall(px, py);
                    if (s.wall) p.Add(s);
                }
            }
            if (p.walls == 0) continue;
            const int i = y * kWidth + x;
            wallCover[i] = static_cast<double>(p.walls) / (kSub * kSub);
            slantEdge[i] = p.walls < kSub * kSub && p.endCut == 0;
            const double luma = p.lumaSum / p.walls;
            const uint32_t key = p.Winner();
            Target t{static_cast<uint16_t>(key >> 4), true, Color{luma, luma, luma}};
            t.ramp = static_cast<int8_t>(key & 15);
            // A crack is a crisp line of pixels two shades down.
            if (p.cracks * 4 >= kSub * kSub) t.nudge = -2;
            targets[i] = t;
            if (p.walls == kSub * kSub && p.interior && p.cracks == 0) stoneAt[i] = p.stone;
        }
    }
    Speckle(stoneAt, targets);
}

}  // namespace picture
