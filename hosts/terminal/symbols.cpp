// The chafa canvas behind the symbols, made again only when the area or the
// cell's shape change. Chafa picks each cell's shape and its two colours in
// 24-bit; for the smaller palettes the two are then chosen here among the
// palette's entries nearest to them, the pair whose blend over the shape
// comes nearest to the cell's colour, with what is left over carried to
// the next cells (Floyd-Steinberg), so that the cells' colours average to
// the picture's over any few of them. In the 256 colours a flat cell may
// take a quadrant pattern of two neighbouring entries instead, a shade
// between them mixed inside the cell, and little error is carried.
#include "hosts/terminal/symbols.h"

#include <chafa.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace term {

namespace {

// Of the 64 dots of a cell (8 x 8), how many block element `glyph` covers
// with its foreground.
int Coverage(uint32_t glyph) {
    if (glyph == 0x2580 || glyph == 0x2590) return 32;                                        // upper, right half
    if (glyph >= 0x2581 && glyph <= 0x2588) return 8 * int(glyph - 0x2580);                   // lower eighths, full
    if (glyph >= 0x2589 && glyph <= 0x258F) return 8 * (8 - int(glyph - 0x2588));             // left eighths
    if (glyph == 0x2594 || glyph == 0x2595) return 8;                                         // upper, right eighth
    if (glyph == 0x2596 || glyph == 0x2597 || glyph == 0x2598 || glyph == 0x259D) return 16;  // one quadrant
    if (glyph == 0x259A || glyph == 0x259E) return 32;                                        // two
    if (glyph >= 0x2599 && glyph <= 0x259F) return 48;                                        // three
    return 0;                                                                                 // a space
}

struct Blend {
    float r, g, b;
};

float Distance2(const Blend& a, const Blend& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

Blend Of(Rgb c) { return Blend{float(c.r), float(c.g), float(c.b)}; }

// What a cell shows to the eye: `a` over `share` of it, `b` over the rest.
Blend Mix(const Blend& a, const Blend& b, float share) {
    return Blend{a.r * share + b.r * (1 - share), a.g * share + b.g * (1 - share), a.b * share + b.b * (1 - share)};
}

constexpr int kCandidates = 8;

// The shapes are chosen again when the colours grow brighter than this
// many times what they were chosen under.
constexpr float kBrighterChoice = 2.0f;
// How far (in 8-bit steps) an entry may stray from the fade's common
// factor: a 6-bit DAC step is about 4, and each is rounded on its own.
constexpr float kFadeSlack = 6.0f;
// How much a colour may stray from its own to bring the blend nearer.
constexpr float kKeep = 0.5f;

// Colours of a cell's two parts this near (squared) count as one.
constexpr float kFlat = 24.0f * 24.0f;
// How much each dot of a pattern may stray from the cell's colour.
constexpr float kPatternKeep = 1.0f;
// The most of a cell's error, in each component, carried to the next
// cells in the 256 colours: under half a step of the grey ramp, so that a
// flat or slowly changing area stays clean rather than gathering debt
// into specks of the cube's far colours (the patterns mix the shades
// between two entries inside the cell instead).
constexpr float kCarry256 = 4.0f;

// The shapes a flat cell may take in the 256 colours to mix two entries:
// one quadrant, two diagonal ones, three.
struct Pattern {
    uint32_t glyph;
    float share;
};
constexpr Pattern kPatterns[] = {{0x2597, 0.25f}, {0x259A, 0.5f}, {0x259B, 0.75f}};

// The candidates of every colour, looked up rather than searched: the
// `kCandidates` entries nearest the centre of each 8x8x8 box of the RGB
// cube, nearest first, made once for the palette in use. A colour's own
// nearest few are among its box's; the pair is then chosen from them by
// its exact cost, so the boxes' coarseness changes little but the time: a
// search of the 240 entries for each of a cell's three colours was most
// of a 256-colour frame.
class NearestTable {
public:
    void Build(const std::vector<Blend>& palette) {
        if (palette.size() == built_.size() &&
            std::equal(palette.begin(), palette.end(), built_.begin(),
                       [](const Blend& a, const Blend& b) { return a.r == b.r && a.g == b.g && a.b == b.b; })) {
            return;
        }
        built_ = palette;
        for (int box = 0; box < kBoxes; ++box) {
            const Blend centre{float((box >> 10) * 8 + 4), float((box >> 5 & 31) * 8 + 4), float((box & 31) * 8 + 4)};
            Search(centre, palette, entries_[box], counts_[box]);
        }
    }
    void Nearest(const Blend& c, int (&out)[kCandidates], int& count) const {
        auto bin = [](float v) { return v <= 0 ? 0 : v >= 255 ? 31 : int(v) >> 3; };
        const int box = bin(c.r) << 10 | bin(c.g) << 5 | bin(c.b);
        count = counts_[box];
        for (int i = 0; i < count; ++i) out[i] = entries_[box][i];
    }
    // The `kCandidates` entries of `palette` nearest to `c`, nearest first.
    static void Search(const Blend& c, const std::vector<Blend>& palette, uint8_t (&out)[kCandidates], uint8_t& count);

private:
    static constexpr int kBoxes = 32 * 32 * 32;
    std::vector<Blend> built_;
    uint8_t entries_[kBoxes][kCandidates];
    uint8_t counts_[kBoxes];
};

void NearestTable::Search(const Blend& c, const std::vector<Blend>& palette, uint8_t (&out)[kCandidates],
                          uint8_t& count) {
    float best[kCandidates];
    count = 0;
    for (int i = 0; i < int(palette.size()); ++i) {
        const float d = Distance2(c, palette[size_t(i)]);
        int at = count < kCandidates ? count++ : kCandidates;
        if (at == kCandidates) {
            if (d >= best[kCandidates - 1]) continue;
            at = kCandidates - 1;
        }
        while (at > 0 && best[at - 1] > d) {
            best[at] = best[at - 1];
            out[at] = out[at - 1];
            --at;
        }
        best[at] = d;
        out[at] = uint8_t(i);
    }
}

}  // namespace

struct SymbolCanvas::Tables {
    NearestTable nearest256, nearest16;
};

SymbolCanvas::SymbolCanvas() = default;

SymbolCanvas::~SymbolCanvas() {
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    if (symbols_ != nullptr) chafa_symbol_map_unref(symbols_);
}

bool SymbolCanvas::Prepare(Area area, CellShape shape) {
    if (canvas_ != nullptr && columns_ == area.columns && rows_ == area.rows && shape_.width == shape.width &&
        shape_.height == shape.height) {
        return false;
    }
    if (canvas_ != nullptr) chafa_canvas_unref(canvas_);
    if (symbols_ == nullptr) {
        // Shapes that every terminal font of the last decades draws as
        // exact fractions of the cell.
        symbols_ = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(
            symbols_,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
    }
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, area.columns, area.rows);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbols_);
    if (shape.width != 0 && shape.height != 0) {
        chafa_canvas_config_set_cell_geometry(config, static_cast<gint>(shape.width), static_cast<gint>(shape.height));
    }
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    canvas_ = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    columns_ = area.columns;
    rows_ = area.rows;
    shape_ = shape;
    return true;
}

bool SymbolCanvas::ShapesHold(const uint8_t* pixels, size_t count, const Rgb (&colours)[256], float& scale) const {
    if (shapesPixels_.size() != count || memcmp(shapesPixels_.data(), pixels, count) != 0) return false;
    // A fade scales every DAC entry by one factor (up to the 6-bit
    // rounding): the factor from the sums of the entries in use.
    uint32_t then = 0, now = 0;
    for (int i = 0; i < 256; ++i) {
        if (!shapesUse_[i]) continue;
        then += uint32_t{shapesColours_[i].r} + shapesColours_[i].g + shapesColours_[i].b;
        now += uint32_t{colours[i].r} + colours[i].g + colours[i].b;
    }
    if (then == 0) return false;  // chosen on black: nothing was seen to shape
    scale = float(now) / float(then);
    // Brighter than twice what the shapes were chosen under, they are
    // chosen again: a fade-in's first steps are too dark to show the
    // picture's edges, and its shapes come from a step lit well enough.
    if (scale > kBrighterChoice) return false;
    for (int i = 0; i < 256; ++i) {
        if (!shapesUse_[i]) continue;
        const Rgb& a = shapesColours_[i];
        const Rgb& b = colours[i];
        auto strays = [scale](uint8_t was, uint8_t is) { return fabsf(float(was) * scale - float(is)) > kFadeSlack; };
        if (strays(a.r, b.r) || strays(a.g, b.g) || strays(a.b, b.b)) return false;
    }
    return true;
}

void SymbolCanvas::Paint(const uint8_t* pixels, const Rgb (&colours)[256], uint16_t width, uint16_t height, Area area,
                         CellShape shape, ColourDepth depth, Frame& out) {
    if (area.columns == 0 || area.rows == 0) return;
    const size_t count = size_t{width} * height;
    const bool remade = Prepare(area, shape);
    float scale = 1;
    if (!remade && ShapesHold(pixels, count, colours, scale)) {
        // The shapes as chosen, their colours dimmed (or brightened) as the
        // DAC's: a cell's two colours are means of its pixels', and every
        // pixel's changed by the same factor.
        auto scaled = [scale](Rgb c) {
            auto one = [scale](uint8_t v) { return static_cast<uint8_t>(std::min(255.0f, float(v) * scale + 0.5f)); };
            return Rgb{one(c.r), one(c.g), one(c.b)};
        };
        const Cell* chosen = shapes_.data();
        for (uint16_t row = 0; row < area.rows; ++row) {
            Cell* cell = &out.cells[(size_t{area.row} + row) * out.columns + area.column];
            for (uint16_t column = 0; column < area.columns; ++column, ++cell, ++chosen) {
                *cell = Cell{chosen->glyph, scaled(chosen->fg), scaled(chosen->bg)};
            }
        }
    } else {
        rgb_.resize(count * 3);
        for (size_t i = 0; i < count; ++i) {
            const Rgb& c = colours[pixels[i]];
            rgb_[3 * i] = c.r;
            rgb_[3 * i + 1] = c.g;
            rgb_[3 * i + 2] = c.b;
        }
        chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb_.data(), width, height, width * 3);
        shapes_.resize(size_t{area.columns} * area.rows);
        Cell* chosen = shapes_.data();
        for (uint16_t row = 0; row < area.rows; ++row) {
            Cell* cell = &out.cells[(size_t{area.row} + row) * out.columns + area.column];
            for (uint16_t column = 0; column < area.columns; ++column, ++cell, ++chosen) {
                cell->glyph = chafa_canvas_get_char_at(canvas_, column, row);
                gint fg = 0, bg = 0;
                chafa_canvas_get_colors_at(canvas_, column, row, &fg, &bg);
                cell->fg = Rgb{static_cast<uint8_t>(fg >> 16), static_cast<uint8_t>(fg >> 8), static_cast<uint8_t>(fg)};
                cell->bg = Rgb{static_cast<uint8_t>(bg >> 16), static_cast<uint8_t>(bg >> 8), static_cast<uint8_t>(bg)};
                if (cell->glyph == ' ') cell->fg = cell->bg;
                *chosen = *cell;
            }
        }
        shapesPixels_.assign(pixels, pixels + count);
        std::copy(colours, colours + 256, shapesColours_);
        std::fill(shapesUse_, shapesUse_ + 256, false);
        for (size_t i = 0; i < count; ++i) shapesUse_[pixels[i]] = true;
    }
    if (depth != ColourDepth::Direct) Quantize(area, depth, out);
}

void SymbolCanvas::Quantize(Area area, ColourDepth depth, Frame& out) {
    // Entries 0-15 of the 256 are whatever the user's theme makes them.
    std::vector<Rgb> entries;
    if (depth == ColourDepth::Palette256) {
        for (unsigned i = 16; i < 256; ++i) entries.push_back(PaletteColour(uint8_t(i)));
    } else {
        for (uint8_t i = 0; i < 16; ++i) entries.push_back(AnsiColour(i));
    }
    const bool patterns = depth == ColourDepth::Palette256;
    const float most = patterns ? kCarry256 : 255.0f;  // (no limit: |left| <= 255)
    auto limit = [most](float v) { return v < -most ? -most : v > most ? most : v; };
    std::vector<Blend> palette;
    for (const Rgb& e : entries) palette.push_back(Of(e));
    if (tables_ == nullptr) tables_ = std::make_unique<Tables>();
    NearestTable& table = patterns ? tables_->nearest256 : tables_->nearest16;
    table.Build(palette);
    // What each cell still owes, carried from the cells before it.
    std::vector<Blend> owed(size_t{area.columns} * (area.rows + 1u) + 1u, Blend{0, 0, 0});
    for (uint16_t row = 0; row < area.rows; ++row) {
        Cell* cell = &out.cells[(size_t{area.row} + row) * out.columns + area.column];
        for (uint16_t column = 0; column < area.columns; ++column, ++cell) {
            const float share = Coverage(cell->glyph) / 64.0f;
            const Blend fg = Of(cell->fg), bg = Of(cell->bg);
            const Blend& debt = owed[size_t{row} * area.columns + column];
            auto clamp = [](float v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
            const Blend flat = Mix(fg, bg, share);
            const Blend want{clamp(flat.r + debt.r), clamp(flat.g + debt.g), clamp(flat.b + debt.b)};
            int fgs[kCandidates], bgs[kCandidates], fgCount = 0, bgCount = 0;
            table.Nearest(share > 0 ? fg : want, fgs, fgCount);
            table.Nearest(share < 1 ? bg : want, bgs, bgCount);
            if (share == 0) table.Nearest(want, bgs, bgCount);
            if (share == 1) table.Nearest(want, fgs, fgCount);
            // The pair whose blend is nearest the colour owed, each colour
            // kept near its own so that the shape still shows.
            float bestCost = 0;
            int bestFg = fgs[0], bestBg = bgs[0];
            for (int f = 0; f < fgCount; ++f) {
                for (int b = 0; b < bgCount; ++b) {
                    const Blend& pf = palette[size_t(fgs[f])];
                    const Blend& pb = palette[size_t(bgs[b])];
                    const float cost =
                        Distance2(Mix(pf, pb, share), want) + kKeep * (Distance2(pf, fg) + Distance2(pb, bg));
                    if ((f == 0 && b == 0) || cost < bestCost) {
                        bestCost = cost;
                        bestFg = fgs[f];
                        bestBg = bgs[b];
                    }
                }
            }
            // A cell of one colour, or of two close ones, may instead show
            // a pattern of two entries, so that a shade between the
            // entries is mixed inside the cell rather than by specks of
            // whole cells.
            uint32_t glyph = cell->glyph;
            float mixShare = share;
            if (patterns && (share == 0 || share == 1 || Distance2(fg, bg) < kFlat)) {
                int near[kCandidates], nearCount = 0;
                table.Nearest(want, near, nearCount);
                for (const Pattern& p : kPatterns) {
                    for (int a = 0; a < nearCount; ++a) {
                        for (int b = 0; b < nearCount; ++b) {
                            if (a == b) continue;
                            const Blend& pa = palette[size_t(near[a])];
                            const Blend& pb = palette[size_t(near[b])];
                            const float t = p.share;
                            const float cost = Distance2(Mix(pa, pb, t), want) +
                                               kPatternKeep * (t * Distance2(pa, flat) + (1 - t) * Distance2(pb, flat));
                            if (cost < bestCost) {
                                bestCost = cost;
                                bestFg = near[a];
                                bestBg = near[b];
                                glyph = p.glyph;
                                mixShare = p.share;
                            }
                        }
                    }
                }
            }
            const Blend& pf = palette[size_t(bestFg)];
            const Blend& pb = palette[size_t(bestBg)];
            const Blend shown = Mix(pf, pb, mixShare);
            const Blend left{want.r - shown.r, want.g - shown.g, want.b - shown.b};
            auto carry = [&](int dx, int dy, float part) {
                const int x = column + dx, y = row + dy;
                if (x < 0 || x >= area.columns || y >= area.rows) return;
                Blend& to = owed[size_t(y) * area.columns + size_t(x)];
                to.r += limit(left.r) * part;
                to.g += limit(left.g) * part;
                to.b += limit(left.b) * part;
            };
            carry(1, 0, 7.0f / 16);
            carry(-1, 1, 3.0f / 16);
            carry(0, 1, 5.0f / 16);
            carry(1, 1, 1.0f / 16);
            cell->glyph = glyph;
            cell->fg = entries[size_t(bestFg)];
            cell->bg = entries[size_t(bestBg)];
            if (mixShare == 0) cell->fg = cell->bg;
            if (mixShare == 1) cell->bg = cell->fg;
        }
    }
}

}  // namespace term
