// The lettering's face and chrome: glyphs from a few shapes, their
// coverage by subsampling, each inside pixel's distance and direction to the
// outside, and the gloss that turns those into a lit bevel and a chrome face.
#include "lettering.h"

#include <cmath>

namespace picture {
namespace {

void AddBox(Glyph& g, bool add, double x0, double y0, double x1, double y1) {
    g.shapes[g.count++] = Shape{Shape::Box, add, x0, y0, x1, y1, {0, 0, 0, 0}, {}, {}, 0};
}

// Radii run clockwise from the top left, the order in which InShape numbers the corners.
void AddRounded(Glyph& g, bool add, double x0, double y0, double x1, double y1, double tl, double tr, double br,
                double bl) {
    g.shapes[g.count++] = Shape{Shape::Rounded, add, x0, y0, x1, y1, {tl, tr, br, bl}, {}, {}, 0};
}

// The corners must follow the outline in turn, or its sides would cross. InShape does not read the
// box fields of a polygon, so they stay zero.
void AddQuad(Glyph& g, double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    Shape s{Shape::Polygon, true, 0, 0, 0, 0, {0, 0, 0, 0}, {ax, bx, cx, dx}, {ay, by, cy, dy}, 4};
    g.shapes[g.count++] = s;
}

bool InShape(const Shape& s, double x, double y) {
    if (s.kind == Shape::Polygon) {
        bool inside = false;
        // Even-odd rule: each side crossed by a ray to the right flips the answer. j trails i and
        // starts at the last point, which closes the outline.
        for (int i = 0, j = s.points - 1; i < s.points; j = i++) {
            // A horizontal side has both ends on the same side of y and is skipped, so the
            // division never meets a zero height.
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
        // Rounding can cut off a point only beyond the circle's centre on both axes. With r 5 and
        // the box's top left at (0, 0), the point (1, 1) has a squared distance of 32 from (5, 5),
        // above 25, so it is outside; (2, 2) gives 18 and stays.
        const bool inCorner = (left ? x < cx[c] : x > cx[c]) && (top ? y < cy[c] : y > cy[c]);
        if (inCorner && (x - cx[c]) * (x - cx[c]) + (y - cy[c]) * (y - cy[c]) > r * r) return false;
    }
    return true;
}

// The last shape that holds the point decides, so a cut must be added after the shape it cuts.
bool InGlyph(const Glyph& g, double x, double y) {
    bool inside = false;
    for (int i = 0; i < g.count; ++i) {
        if (InShape(g.shapes[i], x, y)) inside = g.shapes[i].add;
    }
    return inside;
}

}  // namespace

// Builds a letter from overlapping shapes in the box at (x, y) of size w by h; stem is the
// thickness of upright strokes, bar that of level ones. A character without a case adds no shapes.
Glyph MakeGlyph(char c, double x, double y, double w, double h, double stem, double bar) {
    Glyph g;
    // Below half the shorter side, so opposite corners cannot meet: 40 by 50 gives 16.8, and two
    // take 33.6 of the 40.
    const double r = (w < h ? w : h) * 0.42;
    // The hole's radius is r less the thinner stroke, but at least 1.5: r 16.8, stem 9 and bar 7
    // give 9.8.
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
            // A plain stem, as the face has no serifs.
            AddRounded(g, true, x + (w - stem) / 2, y, x + (w + stem) / 2, y + h, cut, cut, cut, cut);
            break;
        default: break;
    }
    return g;
}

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
                            // Where glyphs overlap, a sample counts once, so hits stays within
                            // kSub * kSub.
                            break;
                        }
                    }
                }
            }
            mask[y * kWidth + x] = hits * 2 >= kSub * kSub ? 1 : 0;
        }
    }
}

namespace {

// Distance of each inside pixel to the outside, and the direction towards
// it (the bevel's outward slope).
struct Edge {
    double distance;
    double ox, oy;
};

// Scans a 15 by 15 window about each inside pixel twice, first for the nearest outside pixel, then
// for the direction. Beyond the picture counts as outside. Distances up to 6.5 are exact; farther
// ones may come out too large, since the window ends 7 pixels away along each axis.
void EdgeField(const std::vector<uint8_t>& mask, std::vector<Edge>& field) {
    constexpr int kReach = 7;
    field.assign(kPixels, Edge{99, 0, 0});
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!mask[y * kWidth + x]) continue;
            // Larger than any find in the window (at most 98), so 196 remains for a pixel deep
            // inside and gives a distance of 13.5.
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
            // Beside a straight left edge the nearest is at 1, so those within 2 count: (-1, 0),
            // (-1, -1), (-1, 1) and (-2, 0), whose vertical parts cancel to leave (-1, 0).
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
            // Zero when the directions cancel, as in a long stroke 1 pixel wide; the test below
            // then avoids dividing by zero.
            const double norm = std::sqrt(sx * sx + sy * sy);
            field[y * kWidth + x] =
                Edge{std::sqrt(static_cast<double>(best)) - 0.5, norm > 0 ? sx / norm : 0, norm > 0 ? sy / norm : 0};
        }
    }
}

Color GlossAt(const Gloss& gloss, const Edge& e, double t) {
    const Color face = Gradient(gloss.face, gloss.faceStops, t);
    if (e.distance >= gloss.bevel) return face;
    // Outward slope towards the upper left catches the light.
    const double facing = -(e.ox + e.oy) * 0.7071;
    // Through a saturated middle tone, so the slope never greys out.
    const double light = Smooth(0.5 + 0.5 * facing);
    const Color bevel =
        light < 0.5 ? Mix(gloss.shade, gloss.middle, light * 2) : Mix(gloss.middle, gloss.lit, light * 2 - 1);
    // Below 1 after the early return, so less than 35 percent of the face is mixed in and the
    // bevel still ends in a distinct rim.
    const double depth = e.distance / gloss.bevel;
    return Mix(bevel, face, depth * depth * 0.35);
}

}  // namespace

// Writes the lit colour for mask pixels and leaves other targets as they were. top and height
// place the face gradient; height must not be zero.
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

// Sweeps the mask down and right from nearShift to farShift and shades by how many shifted copies
// cover a pixel; the mask's own pixels are skipped. Shifts must not be negative, as the bounds
// test covers just the left and top.
void DrawDropShadow(const std::vector<uint8_t>& mask, int nearShift, int farShift, Color core, Color edge,
                    uint16_t families, std::vector<Target>& targets) {
    const int shifts = farShift - nearShift + 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int i = y * kWidth + x;
            if (mask[i]) continue;
            int covered = 0;
            for (int k = nearShift; k <= farShift; ++k) {
                if (x >= k && y >= k && mask[(y - k) * kWidth + x - k]) ++covered;
            }
            if (covered == 0) continue;
            // Shifts 2 to 5 make four copies: one covering gives 0 (edge), two give 1/3, all four
            // give 1 (core). A single shift would divide by zero, so it counts as full.
            const double strength = shifts > 1 ? static_cast<double>(covered - 1) / (shifts - 1) : 1.0;
            const Color c = Mix(edge, core, strength);
            const double d = 1.0 + Bayer(x, y) * 0.3;
            targets[i] = Target{families, false, Color{c.r * d, c.g * d, c.b * d}};
        }
    }
}

// Nothing is clipped: the arms and the four diagonal pixels, 1 pixel out even when arm is 0, must
// lie within the picture.
void DrawGlint(int cx, int cy, int arm, Color hot, Color cool, uint16_t families, std::vector<Target>& targets) {
    for (int k = -arm; k <= arm; ++k) {
        for (int axis = 0; axis < 2; ++axis) {
            const int x = axis == 0 ? cx + k : cx;
            const int y = axis == 0 ? cy : cy + k;
            if (axis == 1 && k == 0) continue;
            // With arm 3 this runs 1, 0.75, 0.5, 0.25 outwards; squared, the tips still keep 0.06
            // of hot.
            const double fall = 1.0 - static_cast<double>(k < 0 ? -k : k) / (arm + 1);
            targets[y * kWidth + x] = Target{families, false, Mix(cool, hot, fall * fall)};
        }
    }
    const int diag[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& d : diag)
        targets[(cy + d[1]) * kWidth + cx + d[0]] = Target{families, false, Mix(cool, hot, 0.55)};
}

}  // namespace picture
