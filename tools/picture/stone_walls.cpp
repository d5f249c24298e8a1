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
constexpr double kFarEnd = 0.26;   // nearness (1 at the side edges) where the walls stop
constexpr double kHalfHeight = 147;  // wall half-height at the side edges, pixels
constexpr double kCourse = 21.5;     // stone course height, pixels at the side edges
constexpr double kStone = 0.28;      // stone length in depth units (1 = side edge distance)
constexpr double kDepthToPixels = 160.5;
constexpr double kMortar = 2.2;      // joint width, pixels at the side edges

struct WallSample {
    bool wall;
    bool mortar;
    uint16_t family;
    double luma;  // wanted brightness, 6-bit units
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

WallSample SampleWall(double sx, double sy) {
    WallSample out{false, false, 0, 0};
    if (sy < kWallTop) return out;
    const int side = sx < kVanishX ? 0 : 1;
    const double near = side == 0 ? (kVanishX - sx) / kVanishX : (sx - kVanishX) / (kWidth - kVanishX);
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
    const double grain = Noise(wx * 0.9, height * 0.9, 5u + side) - 0.5;

    // The coping along the wall's top, its footing and the worn corner where
    // it ends catch the lamp, so the walls' outline still reads where the
    // light has died down the corridor.
    const bool coping = rise < 3.0 || kHalfHeight - height < 2.5;
    if (coping || near < kFarEnd + 0.008) {
        out.family = Bit(Family::WallNeutral);
        out.luma = 40.0 * light * (coping ? 0.95 : 0.75) * (1.0 + 0.2 * grain);
        return out;
    }
    if (inCourse < kMortar || along < kMortar) {
        out.mortar = true;
        out.family = Bit(Family::WallWarm);
        out.luma = 40.0 * light * (0.30 + 0.12 * grain);
        return out;
    }
    const uint32_t id = Hash(j, course, 13u + side);
    out.family = Bit(StoneFamily(id));
    const double tone = 0.72 + 0.30 * Unit(Hash(j, course, 29u + side));
    const double coarse = Noise(wx / 7.0, height / 7.0, 3u + side);
    const double pits = Noise(wx / 2.5, height / 2.5, 9u + side);
    double b = tone * (0.74 + 0.30 * coarse) + 0.16 * grain - (pits < 0.18 ? 0.22 : 0);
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
    // A few cracks running across the larger blocks.
    const double crackLine = inCourse - kCourse * (0.35 + 0.4 * Unit(Hash(j, course, 41u + side))) -
                             (along - length / 2) * (Unit(Hash(j, course, 43u + side)) - 0.5);
    if ((Hash(j, course, 47u + side) & 3) == 0 && crackLine > -0.45 && crackLine < 0.45 && nearEnd > 3 && farEnd > 3) {
        b -= 0.35;
    }
    out.luma = 40.0 * light * (b < 0.05 ? 0.05 : b);
    return out;
}

}  // namespace

void DrawWalls(std::vector<Target>& targets, std::vector<double>& wallCover, std::vector<uint8_t>& slantEdge) {
    wallCover.assign(kPixels, 0.0);
    slantEdge.assign(kPixels, 0);
for (int y = kWallTop; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
        int walls = 0;
        int endCut = 0;
        double lumaSum = 0;
        uint16_t votes[16] = {};
        uint16_t families[16] = {};
        int kinds = 0;
        for (int sy = 0; sy < kSub; ++sy) {
            for (int sx = 0; sx < kSub; ++sx) {
                const double px = x + (sx + 0.5) / kSub;
                const double py = y + (sy + 0.5) / kSub;
                const WallSample s = SampleWall(px, py);
                const double nearness = px < kVanishX ? (kVanishX - px) / kVanishX : (px - kVanishX) / (kWidth - kVanishX);
                if (nearness < kFarEnd) ++endCut;
                if (!s.wall) continue;
                ++walls;
                lumaSum += s.luma;
                int k = 0;
                while (k < kinds && families[k] != s.family) ++k;
                if (k == kinds) families[kinds++] = s.family;
                ++votes[k];
            }
        }
        if (walls == 0) continue;
        int winner = 0;
        for (int k = 1; k < kinds; ++k) {
            if (votes[k] > votes[winner]) winner = k;
        }
        const int i = y * kWidth + x;
        wallCover[i] = static_cast<double>(walls) / (kSub * kSub);
        slantEdge[i] = walls < kSub * kSub && endCut == 0;
        const double luma = lumaSum / walls;
        targets[i] = Target{families[winner], true, Color{luma, luma, luma}};
    }
}
}

}  // namespace picture
