// The lettering of the title picture: a bold geometric face built from
// boxes, rounded boxes and quads, rasterised by subsampling, and the glossy
// bevelled chrome both letterings are painted with.
#pragma once

#include <stdint.h>

#include <vector>

#include "paint.h"

namespace picture {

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

// A glossy bevelled letter surface: the chrome gradient on the flat face, a
// bevel lit from the upper left, a bright rim line along the top-left edges.
struct Gloss {
    const GradientStop* face;
    int faceStops;
    Color lit, middle, shade;
    double bevel;
    double dither;  // ordered-dither depth, a fraction of the colour
};

// A bold geometric face: stems `stem` wide, bars `bar` thick, in a box of
// w x h pixels whose top-left corner is (x, y).
Glyph MakeGlyph(char c, double x, double y, double w, double h, double stem, double bar);

// Pixel coverage of a set of glyphs: inside when at least half the
// subsamples are.
void RasterGlyphs(const Glyph* glyphs, int count, std::vector<uint8_t>& mask);

// Paints every pixel of the mask with the gloss; the face gradient runs from
// row `top` over `height` rows.
void DrawGlossy(const std::vector<uint8_t>& mask, const Gloss& gloss, uint16_t families, int top, int height,
                std::vector<Target>& targets);

// The shadow the letters of `mask` cast down and to the right onto a dark
// surface behind them: the silhouette moved by `nearShift` to `farShift`
// pixels on both axes, darkest (`core`) where every shift covers a pixel,
// fading to `edge` where only one does. Letter pixels stay as they are.
void DrawDropShadow(const std::vector<uint8_t>& mask, int nearShift, int farShift, Color core, Color edge,
                    uint16_t families, std::vector<Target>& targets);

// A four-pointed glint: the hot centre and arms fading outwards.
void DrawGlint(int cx, int cy, int arm, Color hot, Color cool, uint16_t families, std::vector<Target>& targets);

}  // namespace picture
