// The painter's toolbox: colour arithmetic, gradients, hashing, noise and
// the ordered dither. Only +, -, *, / and sqrt of doubles are used (all
// exactly rounded in IEEE arithmetic), so the picture is the same on every run.
#include "paint.h"

#include <cmath>

namespace picture {

Color Mix(Color a, Color b, double t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The weights sum to 1, so a grey's luma equals its channel value; wall targets rely on this,
// holding their wanted luma in `want.r`.
double Luma(double r, double g, double b) { return 0.30 * r + 0.59 * g + 0.11 * b; }

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

double Smooth(double t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

// Needs at least one stop, in ascending order; two stops at one position make a hard edge, where
// `t` exactly there takes the earlier colour.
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

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    // Multiplying carries bits only upwards, so these shifts bring high bits down for callers that
    // use the low ones.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Reads the low 24 bits, both ends reachable, leaving the top byte free for another choice, as
// `Pits` does.
double Unit(uint32_t h) { return static_cast<double>(h & 0xFFFFFF) / 16777215.0; }

double Noise(double x, double y, uint32_t seed) {
    // Floor, not truncation, keeps cells continuous below zero: -0.3 lies in cell -1 at 0.7.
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

double Bayer(int x, int y) {
    static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Centred on zero: cell 0 gives -0.46875, cell 15 gives +0.46875.
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

uint16_t Bit(Family f) { return static_cast<uint16_t>(1u << static_cast<unsigned>(f)); }

}  // namespace picture
