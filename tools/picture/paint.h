// The painter's toolbox shared by every part of the title picture: colours
// in 6-bit DAC units, gradients, the integer hash behind every texture, value
// noise, the 4x4 ordered dither, and what one pixel wants before the palette
// is applied.
#pragma once

#include <stdint.h>

#include "title_art.h"
#include "title_palette.h"

namespace picture {

constexpr int kPixels = kWidth * kHeight;
constexpr int kSub = 4;  // subsamples per pixel edge for the walls and letters

struct Color {
    double r, g, b;
};

Color Mix(Color a, Color b, double t);
double Luma(double r, double g, double b);
double Clamp01(double v);
double Smooth(double t);

// A gradient through colour stops at positions 0-1.
struct GradientStop {
    double at;
    Color color;
};

Color Gradient(const GradientStop* stops, int count, double t);

uint32_t Hash(int32_t x, int32_t y, uint32_t seed);
double Unit(uint32_t h);
// Value noise 0-1, smooth between integer lattice points.
double Noise(double x, double y, uint32_t seed);

// 4x4 ordered-dither offsets, -0.5 to +0.5: smooths gradients across
// neighbouring entries the way hand-dithered VGA art did.
double Bayer(int x, int y);

uint16_t Bit(Family f);

// What one pixel wants before the palette is applied. familyMask 0 = black.
struct Target {
    uint16_t familyMask = 0;
    bool byLuma = false;  // walls pick by brightness within their stone's family
    Color want{0, 0, 0};
    // Walls only: the shade ramp of the family to pick from, and how many
    // shades above (+) or below (-) the dithered pick to go for speckle.
    int8_t ramp = 0;
    int8_t nudge = 0;
    // A hand-placed pixel (a glint, a highlight cluster): kept as drawn by
    // the clean-up of lone pixels.
    bool pinned = false;
};

}  // namespace picture
