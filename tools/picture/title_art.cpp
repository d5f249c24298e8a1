// The title picture, drawn from shapes, gradients and textures.
//
// Every part is first worked out as a wanted colour in 6-bit DAC units and a
// set of palette families it may use; only then is each pixel given the
// nearest entry of its families. Three fix-ups follow: the edge pixels where
// the walls meet the dark ceiling and floor are split so the background gets
// its exact number of black pixels, and every entry 22-255 that no pixel
// chose is given to the pixel of its family that wants it most.
//
// Only +, -, *, / and sqrt of doubles are used (all exactly rounded in IEEE
// arithmetic) and every texture comes from an integer hash, so the picture
// is the same on every run.
#include "title_art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace picture {
namespace {

constexpr int kPixels = kWidth * kHeight;
constexpr int kSub = 4;  // subsamples per pixel edge for the walls and letters

// ---------------------------------------------------------------- colours

struct Color {
    double r, g, b;
};

Color Mix(Color a, Color b, double t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double Luma(double r, double g, double b) {
    return 0.30 * r + 0.59 * g + 0.11 * b;
}

double Clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

double Smooth(double t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

// A gradient through colour stops at positions 0-1.
struct GradientStop {
    double at;
    Color color;
};

Color Gradient(const GradientStop* stops, int count, double t) {
    if (t <= stops[0].at) return stops[0].color;
    for (int i = 0; i + 1 < count; ++i) {
        if (t <= stops[i + 1].at) {
            const double span = stops[i + 1].at - stops[i].at;
            return Mix(stops[i].color, stops[i + 1].color, span > 0 ? (t - stops[i].at) / span : 1);
        }
    }
    return stops[count - 1].color;
}

// ---------------------------------------------------------------- noise

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double Unit(uint32_t h) {
    return static_cast<double>(h & 0xFFFFFF) / 16777215.0;
}

// Value noise 0-1, smooth between integer lattice points.
double Noise(double x, double y, uint32_t seed) {
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx);
    const int32_t iy = static_cast<int32_t>(fy);
    const double tx = Smooth(x - fx);
    const double ty = Smooth(y - fy);
    const double a = Unit(Hash(ix, iy, seed));
    const double b = Unit(Hash(ix + 1, iy, seed));
    const double c = Unit(Hash(ix, iy + 1, seed));
    const double d = Unit(Hash(ix + 1, iy + 1, seed));
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// ---------------------------------------------------------------- targets

uint16_t Bit(Family f) {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(f));
}

// What one pixel wants before the palette is applied. familyMask 0 = black.
struct Target {
    uint16_t familyMask = 0;
    bool byLuma = false;  // walls pick by brightness within their stone's family
    Color want{0, 0, 0};
};

// ---------------------------------------------------------------- letters

struct Shape {
    enum Kind { Box, Rounded, Polygon } kind;
    bool add;
    double x0, y0, x1, y1;
    double radius[4];  // top-left, top-right, bottom-right, bottom-left
    double px[6], py[6];
    int points;
};

struct Glyph {
    Shape shapes[8];
    int count = 0;
};

void AddBox(Glyph& g, bool add, double x0, double y0, double x1, double y1) {
    g.shapes[g.count++] = Shape{Shape::Box, add, x0, y0, x1, y1, {0, 0, 0, 0}, {}, {}, 0};
}

void AddRounded(Glyph& g, bool add, double x0, double y0, double x1, double y1, double tl, double tr, double br,
                double bl) {
    g.shapes[g.count++] = Shape{Shape::Rounded, add, x0, y0, x1, y1, {tl, tr, br, bl}, {}, {}, 0};
}

void AddQuad(Glyph& g, double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    Shape s{Shape::Polygon, true, 0, 0, 0, 0, {0, 0, 0, 0}, {ax, bx, cx, dx}, {ay, by, cy, dy}, 4};
    g.shapes[g.count++] = s;
}

bool InShape(const Shape& s, double x, double y) {
    if (s.kind == Shape::Polygon) {
        bool inside = false;
        for (int i = 0, j = s.points - 1; i < s.points; j = i++) {
            if ((s.py[i] > y) != (s.py[j] > y) &&
                x < (s.px[j] - s.px[i]) * (y - s.py[i]) / (s.py[j] - s.py[i]) + s.px[i]) {
                inside = !inside;
            }
        }
        return inside;
    }
    if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) return false;
    if (s.kind == Shape::Box) return true;
    const double cx[4] = {s.x0 + s.radius[0], s.x1 - s.radius[1], s.x1 - s.radius[2], s.x0 + s.radius[3]};
    const double cy[4] = {s.y0 + s.radius[0], s.y0 + s.radius[1], s.y1 - s.radius[2], s.y1 - s.radius[3]};
    for (int c = 0; c < 4; ++c) {
        const double r = s.radius[c];
        if (r <= 0) continue;
        const bool left = c == 0 || c == 3;
        const bool top = c == 0 || c == 1;
        const bool inCorner = (left ? x < cx[c] : x > cx[c]) && (top ? y < cy[c] : y > cy[c]);
        if (inCorner && (x - cx[c]) * (x - cx[c]) + (y - cy[c]) * (y - cy[c]) > r * r) return false;
    }
    return true;
}

bool InGlyph(const Glyph& g, double x, double y) {
    bool inside = false;
    for (int i = 0; i < g.count; ++i) {
        if (InShape(g.shapes[i], x, y)) inside = g.shapes[i].add;
    }
    return inside;
}

// A bold geometric face: stems `stem` wide, bars `bar` thick, in a box of
// w x h pixels whose top-left corner is (x, y).
Glyph MakeGlyph(char c, double x, double y, double w, double h, double stem, double bar) {
    Glyph g;
    const double r = (w < h ? w : h) * 0.42;
    const double inner = r - (stem < bar ? stem : bar) > 1.5 ? r - (stem < bar ? stem : bar) : 1.5;
    const double cut = 2.0;  // chamfer-like rounding of square corners
    switch (c) {
        case 'O':
            AddRounded(g, true, x, y, x + w, y + h, r, r, r, r);
            AddRounded(g, false, x + stem, y + bar, x + w - stem, y + h - bar, inner, inner, inner, inner);
            break;
        case 'D':
            AddRounded(g, true, x, y, x + w, y + h, cut, r, r, cut);
            AddRounded(g, false, x + stem, y + bar, x + w - stem, y + h - bar, 0, inner, inner, 0);
            break;
        case 'N':
            AddRounded(g, true, x, y, x + stem, y + h, cut, 0, cut, cut);
            AddRounded(g, true, x + w - stem, y, x + w, y + h, cut, cut, 0, cut);
            AddQuad(g, x, y, x + stem * 1.15, y, x + w, y + h, x + w - stem * 1.15, y + h);
            break;
        case 'T':
            AddRounded(g, true, x, y, x + w, y + bar, cut, cut, cut, cut);
            AddRounded(g, true, x + (w - stem) / 2, y, x + (w + stem) / 2, y + h, 0, 0, cut, cut);
            break;
        case 'H':
            AddRounded(g, true, x, y, x + stem, y + h, cut, cut, cut, cut);
            AddRounded(g, true, x + w - stem, y, x + w, y + h, cut, cut, cut, cut);
            AddBox(g, true, x + stem - 1, y + (h - bar) / 2, x + w - stem + 1, y + (h + bar) / 2);
            break;
        case 'E':
            AddRounded(g, true, x, y, x + stem, y + h, cut, 0, 0, cut);
            AddRounded(g, true, x, y, x + w, y + bar, cut, cut, cut, 0);
            AddRounded(g, true, x, y + (h - bar) / 2, x + w * 0.8, y + (h + bar) / 2, 0, cut, cut, 0);
            AddRounded(g, true, x, y + h - bar, x + w, y + h, 0, cut, cut, cut);
            break;
        case 'I':
            AddRounded(g, true, x + (w - stem) / 2, y, x + (w + stem) / 2, y + h, 0, 0, 0, 0);
            AddRounded(g, true, x + w * 0.22, y, x + w * 0.78, y + bar, cut, cut, cut, cut);
            AddRounded(g, true, x + w * 0.22, y + h - bar, x + w * 0.78, y + h, cut, cut, cut, cut);
            break;
        default:
            break;
    }
    return g;
}

// Pixel coverage of a set of glyphs: inside when at least half the
// subsamples are.
void RasterGlyphs(const Glyph* glyphs, int count, std::vector<uint8_t>& mask) {
    mask.assign(kPixels, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const double px = x + (sx + 0.5) / kSub;
                    const double py = y + (sy + 0.5) / kSub;
                    for (int i = 0; i < count; ++i) {
                        if (InGlyph(glyphs[i], px, py)) {
                            ++hits;
                            break;
                        }
                    }
                }
            }
            mask[y * kWidth + x] = hits * 2 >= kSub * kSub ? 1 : 0;
        }
    }
}

// Distance of each inside pixel to the outside, and the direction towards
// it (the bevel's outward slope).
struct Edge {
    double distance;
    double ox, oy;
};

void EdgeField(const std::vector<uint8_t>& mask, std::vector<Edge>& field) {
    constexpr int kReach = 7;
    field.assign(kPixels, Edge{99, 0, 0});
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!mask[y * kWidth + x]) continue;
            int best = kReach * kReach * 4;
            for (int dy = -kReach; dy <= kReach; ++dy) {
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    const bool outside = nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || !mask[ny * kWidth + nx];
                    if (outside && dx * dx + dy * dy < best) best = dx * dx + dy * dy;
                }
            }
            // The slope direction: all outside pixels close to the nearest one.
            double sx = 0;
            double sy = 0;
            const double limit = std::sqrt(static_cast<double>(best)) + 1.0;
            for (int dy = -kReach; dy <= kReach; ++dy) {
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    const bool outside = nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || !mask[ny * kWidth + nx];
                    const double len = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                    if (outside && len <= limit && len > 0) {
                        sx += dx / len;
                        sy += dy / len;
                    }
                }
            }
            const double norm = std::sqrt(sx * sx + sy * sy);
            field[y * kWidth + x] =
                Edge{std::sqrt(static_cast<double>(best)) - 0.5, norm > 0 ? sx / norm : 0, norm > 0 ? sy / norm : 0};
        }
    }
}

// 4x4 ordered-dither offsets, -0.5 to +0.5: smooths the chrome's gradients
// across neighbouring entries the way hand-dithered VGA art did.
double Bayer(int x, int y) {
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

// A glossy bevelled letter surface: the chrome gradient on the flat face, a
// bevel lit from the upper left, a bright rim line along the top-left edges.
struct Gloss {
    const GradientStop* face;
    int faceStops;
    Color lit, middle, shade;
    double bevel;
    double dither;  // ordered-dither depth, a fraction of the colour
};

Color GlossAt(const Gloss& gloss, const Edge& e, double t) {
    const Color face = Gradient(gloss.face, gloss.faceStops, t);
    if (e.distance >= gloss.bevel) return face;
    // Outward slope towards the upper left catches the light.
    const double facing = -(e.ox + e.oy) * 0.7071;
    // Through a saturated middle tone, so the slope never greys out.
    const double light = Smooth(0.5 + 0.5 * facing);
    const Color bevel = light < 0.5 ? Mix(gloss.shade, gloss.middle, light * 2) : Mix(gloss.middle, gloss.lit, light * 2 - 1);
    const double depth = e.distance / gloss.bevel;
    return Mix(bevel, face, depth * depth * 0.35);
}

void DrawGlossy(const std::vector<uint8_t>& mask, const Gloss& gloss, uint16_t families, int top, int height,
                std::vector<Target>& targets) {
    std::vector<Edge> field;
    EdgeField(mask, field);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            if (!mask[i]) continue;
            const double t = (y + 0.5 - top) / height;
            Color c = GlossAt(gloss, field[i], t);
            // Proportional, so a pure red or blue stays pure.
            const double d = 1.0 + Bayer(x, y) * gloss.dither;
            c = Color{c.r * d, c.g * d, c.b * d};
            targets[i] = Target{families, false, c};
        }
    }
}

// A four-pointed glint: the hot centre and arms fading outwards.
void DrawGlint(int cx, int cy, int arm, Color hot, Color cool, uint16_t families, std::vector<Target>& targets) {
    for (int k = -arm; k <= arm; ++k) {
        for (int axis = 0; axis < 2; ++axis) {
            const int x = axis == 0 ? cx + k : cx;
            const int y = axis == 0 ? cy : cy + k;
            if (axis == 1 && k == 0) continue;
            const double fall = 1.0 - static_cast<double>(k < 0 ? -k : k) / (arm + 1);
            targets[y * kWidth + x] = Target{families, false, Mix(cool, hot, fall * fall)};
        }
    }
    const int diag[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& d : diag) targets[(cy + d[1]) * kWidth + cx + d[0]] = Target{families, false, Mix(cool, hot, 0.55)};
}

// ---------------------------------------------------------------- walls

// The corridor: one vanishing point, walls from the screen's side edges to
// the far end, ceiling and floor left dark.
constexpr double kVanishX = 160.5;
constexpr double kVanishY = 125.0;
constexpr double kFarEnd = 0.2025;   // nearness (1 at the side edges) where the walls stop
constexpr double kHalfHeight = 147;  // wall half-height at the side edges, pixels
constexpr int kWallTop = 51;         // first row of the lower part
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

// ---------------------------------------------------------------- signature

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

    // The stone walls, supersampled so the converging joints stay smooth.
    std::vector<double> wallCover(kPixels, 0.0);
    std::vector<uint8_t> slantEdge(kPixels, 0);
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
