// The VGA as terminal cells: the 4:3 area on terminals of many sizes,
// mode-13h frames as block symbols placed, shaped and dithered, text cells through the attribute
// palette and the DAC with blinking and the cursor, the notice of a
// terminal too small, the 256-colour palette's nearest entries, and the
// difference encoder checked by playing its bytes on a small terminal model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "hosts/terminal/frame.h"
#include "hosts/terminal/symbols.h"
#include "platform/emulated/machine.h"
#include "rgb_print.h"

namespace {

using term::Area;
using term::Cell;
using term::CellShape;
using term::CursorStyle;
using term::Frame;
using term::Rgb;

// Each area is column, row, columns, rows. With the assumed cell, twice as high as wide, 80
// columns are 80 units wide and need 60 units of height, which is 30 rows; the 20 rows left over
// put 10 above. On 120 x 50 the picture takes 45 rows and 5 / 2 = 2 go above it.
TEST(TermFrame, PictureAreaOnSomeTerminals) {
    struct Case {
        uint16_t columns, rows;
        CellShape shape;
        Area area;
    };
    const Case cases[] = {
        {80, 50, {}, {0, 10, 80, 30}},      {120, 50, {}, {0, 2, 120, 45}},
        {200, 60, {}, {20, 0, 160, 60}},    {80, 50, {8, 16}, {0, 10, 80, 30}},  // the usual cell: as assumed
        {80, 50, {10, 10}, {7, 0, 66, 50}},  // square cells: half as many columns per row
        {80, 50, {9, 24}, {0, 13, 80, 23}},  // tall cells: 22.5 rows, rounded up
    };
    for (const Case& c : cases) {
        const Area a = term::FitPicture(c.columns, c.rows, c.shape);
        EXPECT_EQ(a.column, c.area.column) << c.columns << "x" << c.rows;
        EXPECT_EQ(a.row, c.area.row) << c.columns << "x" << c.rows;
        EXPECT_EQ(a.columns, c.area.columns) << c.columns << "x" << c.rows;
        EXPECT_EQ(a.rows, c.area.rows) << c.columns << "x" << c.rows;
    }
}

TEST(TermFrame, PictureAreaIsTheLargestCentred4By3) {
    // Cells twice as high as wide: columns : 2 * rows = 4 : 3, to a row.
    for (uint16_t columns = 80; columns <= 320; ++columns) {
        // The sizes start at 80 x 50, the smallest terminal that gets a picture rather than the
        // notice.
        for (uint16_t rows = 50; rows <= 130; ++rows) {
            const Area a = term::FitPicture(columns, rows, CellShape{});
            ASSERT_LE(a.column + a.columns, columns);
            ASSERT_LE(a.row + a.rows, rows);
            // Largest means that at least one direction reaches the terminal's full size; a
            // picture short of both edges could still grow.
            ASSERT_TRUE(a.columns == columns || a.rows == rows) << columns << "x" << rows << " not filled";
            // The exact ratio is 3 * columns = 8 * rows. Rounding to the nearest row is off by
            // half a row at most, and 8 * 0.5 = 4. For 84 columns the exact height is 31.5 rows;
            // 32 rows give |252 - 256| = 4, just allowed.
            ASSERT_LE(std::abs(3 * a.columns - 8 * a.rows), 4) << columns << "x" << rows;
            // Integer division sends an odd spare column to the right of the picture, and below,
            // an odd spare row to the bottom.
            ASSERT_EQ(a.column, (columns - a.columns) / 2);
            ASSERT_EQ(a.row, (rows - a.rows) / 2);
        }
    }
}

// A machine in the 320 x 200 graphics mode whose DAC entries 0 to 4 are black, red, green, blue
// and white, so a test picks a colour by the pixel value it stores. Tests write m->video and
// m->dac directly and then compose a frame from them.
class TermGraphics : public testing::Test {
protected:
    void SetUp() override {
        // A new machine replaces the one before, so calling SetUp again within a test starts from
        // a clean state; the fade tests below depend on this.
        m = std::make_unique<pc::Machine>();
        pc::SetMode(*m, pc::VideoMode::Graphics320);
        SetEntry(1, 63, 0, 0);
        SetEntry(2, 0, 63, 0);
        SetEntry(3, 0, 0, 63);
        SetEntry(4, 63, 63, 63);
        SetEntry(0, 0, 0, 0);
    }
    // Components are 6-bit DAC values, 0 to 63; the frame holds them scaled to 8 bits, so 63 is
    // seen as 255 in the cells.
    void SetEntry(uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
        m->dac.entries[3 * i] = r;
        m->dac.entries[3 * i + 1] = g;
        m->dac.entries[3 * i + 2] = b;
    }
    // Cells are stored row by row. Column and row count from the frame's own corner, not the
    // terminal's; the two differ once the terminal is larger than the frame.
    const Cell& At(const Frame& f, int column, int row) { return f.cells[row * f.columns + column]; }
    std::unique_ptr<pc::Machine> m;
};

// Whether the block element `glyph` covers dot (x, y) of an 8 x 8 cell
// with its foreground; false for a space. Unicode's definitions, written
// out independently of the library that picks them.
bool Covers(uint32_t glyph, int x, int y) {
    // The cell is split at dot 4 both ways. A glyph with one quadrant lit is written as that
    // quadrant, one with three lit as the negation of the missing one: 0x2599 lacks the upper
    // right, so it is everything but !left && top.
    const bool left = x < 4, top = y < 4;
    switch (glyph) {
        case ' ': return false;
        case 0x2580: return top;
        case 0x2588: return true;
        case 0x2590: return !left;
        case 0x2594: return y == 0;
        case 0x2595: return x == 7;
        case 0x2596: return left && !top;
        case 0x2597: return !left && !top;
        case 0x2598: return left && top;
        case 0x2599: return !(!left && top);
        case 0x259A: return left == top;
        case 0x259B: return !(!left && !top);
        case 0x259C: return !(left && !top);
        case 0x259D: return !left && top;
        case 0x259E: return left != top;
        case 0x259F: return !(left && top);
        default: break;
    }
    // The code's distance from 0x2580 is the height in eighths: 0x2583 gives 3, so dots with y >=
    // 5 are covered, the lowest three rows.
    if (glyph >= 0x2581 && glyph <= 0x2587) return y >= 8 - static_cast<int>(glyph - 0x2580);  // lower eighths
    // Here the width shrinks as the code grows: 0x2589 covers x < 7, seven eighths, and 0x258F
    // covers x < 1, a single column of dots.
    if (glyph >= 0x2589 && glyph <= 0x258F) return x < 8 - static_cast<int>(glyph - 0x2588);   // left eighths
    // An unexpected glyph marks the test as failed but lets it run on, with the cell treated as
    // all background.
    ADD_FAILURE() << "not a block element: U+" << std::hex << glyph;
    return false;
}

// Tests compare dots rather than glyphs because one look has several encodings: a flat red cell
// may be a space on red or a full block in red.
Rgb DotColour(const Cell& c, int x, int y) { return Covers(c.glyph, x, y) ? c.fg : c.bg; }

// The cell's mean colour over its 64 dots, per component.
std::array<double, 3> MeanColour(const Cell& c) {
    std::array<double, 3> sum{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Rgb d = DotColour(c, x, y);
            sum[0] += d.r;
            sum[1] += d.g;
            sum[2] += d.b;
        }
    }
    // A plain average of the 8-bit values, without gamma: a cell half 0 and half 255 counts as
    // 127.5.
    for (double& v : sum) v /= 64;
    return sum;
}

TEST_F(TermGraphics, QuadrantsLandInTheirPlaceWithBlackAround) {
    for (int y = 0; y < 200; ++y) {
        // Gives 1 in the upper left, 2 in the upper right, 3 in the lower left and 4 in the lower
        // right, which are red, green, blue and white. Pixel (200, 150), for example, is 1 + 1 + 2
        // = 4.
        for (int x = 0; x < 320; ++x) m->video[y * 320 + x] = static_cast<uint8_t>(1 + (x >= 160) + 2 * (y >= 100));
    }
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255}, black{0, 0, 0};
    // Pure colours that are entries of the 256-colour cube too.
    for (const term::ColourDepth depth : {term::ColourDepth::Direct, term::ColourDepth::Palette256}) {
        // The canvas keeps shapes from one frame to the next, so each depth gets its own and the
        // second pass owes nothing to the first.
        term::SymbolCanvas symbols;
        Frame f;
        term::ComposeFrame(*m, 0, 80, 50, CellShape{}, depth, symbols, f);  // the picture: 80 x 30 at row 10
        ASSERT_EQ(f.columns, 80);
        ASSERT_EQ(f.rows, 50);
        EXPECT_EQ(f.cursor, CursorStyle::Hidden);
        for (int row = 0; row < 50; ++row) {
            for (int column = 0; column < 80; ++column) {
                const Cell& c = At(f, column, row);
                Rgb want = black;
                if (row >= 10 && row < 40) {
                    const bool right = column >= 40, lower = row >= 25;
                    want = lower ? (right ? white : blue) : (right ? green : red);
                }
                // The scaling blends the colours at the borders a little.
                if (column == 39 || column == 40 || row == 24 || row == 25) continue;
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        ASSERT_EQ(DotColour(c, x, y), want) << column << "," << row << " depth " << int(depth);
                    }
                }
            }
        }
    }
}

TEST_F(TermGraphics, AThinBandShowsInTheUpperPartOfItsRow) {
    // 30 rows over 200 scan lines: the first row covers lines 0-6, the
    // band 0-2 of them.
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < 3; ++y) m->video[y * 320 + x] = 4;
    }
    term::SymbolCanvas symbols;
    Frame f;
    term::ComposeFrame(*m, 0, 80, 50, CellShape{}, term::ColourDepth::Direct, symbols, f);
    // (The scaling blurs the band's edge a little.)
    for (int column = 0; column < 80; ++column) {
        // A row covers 200 / 30, about 6.7 scan lines, so the 3 bright lines fill a little under
        // half of it: dot row 0 lies inside the band and dot row 7 well below it. Green stands for
        // all three components, as the picture holds only black and white. The limits 200 and 40
        // leave room for the blur.
        EXPECT_GE(DotColour(At(f, column, 10), 3, 0).g, 200) << column;
        EXPECT_LE(DotColour(At(f, column, 10), 3, 7).g, 40) << column;
        EXPECT_LE(DotColour(At(f, column, 11), 3, 0).g, 40) << column;
    }
}

TEST_F(TermGraphics, DitheredShadesKeepTheirMeanColourInEveryDepth) {
    // A checkerboard of black and white, mid grey to the eye, in 24-bit, in
    // the palette's entries and in the 16 ANSI colours; each colour one the
    // depth can send as it stands.
    for (int y = 0; y < 200; ++y) {
        // Neighbouring pixels alternate between entry 4, white, and entry 0, black, so each cell
        // of 4 pixels across takes in both.
        for (int x = 0; x < 320; ++x) m->video[y * 320 + x] = static_cast<uint8_t>((x + y) % 2 == 0 ? 4 : 0);
    }
    for (const term::ColourDepth depth :
         {term::ColourDepth::Direct, term::ColourDepth::Palette256, term::ColourDepth::Colours16}) {
        term::SymbolCanvas symbols;
        Frame f;
        term::ComposeFrame(*m, 0, 80, 50, CellShape{}, depth, symbols, f);
        std::array<double, 3> total{};
        for (int row = 10; row < 40; ++row) {
            for (int column = 0; column < 80; ++column) {
                const Cell& c = At(f, column, row);
                for (const Rgb colour : {c.fg, c.bg}) {
                    if (depth == term::ColourDepth::Palette256) {
                        // Going to the nearest index and back returns the same colour only if the
                        // colour is itself an entry. The canvas must therefore have reduced the
                        // cell already, leaving nothing for the encoder to round.
                        ASSERT_EQ(term::PaletteColour(term::NearestPaletteIndex(colour)), colour);
                    } else if (depth == term::ColourDepth::Colours16) {
                        ASSERT_EQ(term::AnsiColour(term::NearestAnsiIndex(colour)), colour);
                    }
                }
                const std::array<double, 3> mean = MeanColour(c);
                for (int k = 0; k < 3; ++k) total[k] += mean[k];
            }
        }
        for (int k = 0; k < 3; ++k) {
            // 127.5 is the mean of 0 and 255. It is checked over all 2400 cells of the picture,
            // since dithering may make one cell too light and the next too dark while the whole
            // stays right.
            EXPECT_NEAR(total[k] / (80 * 30), 127.5, 12) << "depth " << int(depth) << ", component " << k;
        }
    }
}

TEST_F(TermGraphics, AFlatShadeBetweenTwoEntriesIsMixedInEveryCellIn256Colours) {
    // Grey 113, between the ramp's 108 and 118: each cell mixes the two
    // inside it, rather than cells of 108 and of 118 in turn.
    SetEntry(5, 28, 28, 28);
    for (int i = 0; i < 320 * 200; ++i) m->video[i] = 5;
    term::SymbolCanvas symbols;
    Frame f;
    term::ComposeFrame(*m, 0, 80, 50, CellShape{}, term::ColourDepth::Palette256, symbols, f);
    // The DAC value 28 scaled as a byte, in integer arithmetic: (7140 + 31) / 63 = 113. The
    // conversion to double comes after the division, so the fraction is already gone.
    const double want = (28 * 255 + 31) / 63;
    for (int row = 10; row < 40; ++row) {
        for (int column = 0; column < 80; ++column) {
            const Cell& c = At(f, column, row);
            ASSERT_EQ(term::PaletteColour(term::NearestPaletteIndex(c.fg)), c.fg);
            ASSERT_EQ(term::PaletteColour(term::NearestPaletteIndex(c.bg)), c.bg);
            const std::array<double, 3> mean = MeanColour(c);
            // The tolerance is what forces mixing inside the cell: a cell wholly 108 or wholly 118
            // is 5 away from 113 and fails, while half its dots in each gives 113.
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(mean[k], want, 2.5) << column << "," << row;
        }
    }
}

// A fade's steps keep the cells' shapes from the step they were chosen at,
// their colours following the DAC; anything else chooses them afresh, as a
// new canvas would.
class TermFade : public TermGraphics {
protected:
    void SetUp() override {
        // The base must run first, as the stripes go into the machine it creates and the palette
        // saved below is the one it sets.
        TermGraphics::SetUp();
        // Stripes that cross the cells at odd places, so that most cells
        // have an edge for their shape to show.
        for (int y = 0; y < 200; ++y) {
            // Stripes 7 pixels wide and 5 lines high do not line up with cells of 4 pixels by
            // about 6.7 lines. Values run from 1 to 4, so black is not among them: pixel (10, 12)
            // gives 1 + (1 + 2) % 4 = 4.
            for (int x = 0; x < 320; ++x) m->video[y * 320 + x] = static_cast<uint8_t>(1 + (x / 7 + y / 5) % 4);
        }
        // The undimmed palette is kept because Step overwrites the DAC.
        std::copy(m->dac.entries, m->dac.entries + 768, full);
    }
    // The DAC at step `k` of 24 between black and the full colours.
    void Step(int k) {
        // Each step is computed from the saved full palette, so roundings do not add up and steps
        // can be taken in any order. A full 63 at step 8 becomes (504 + 12) / 24 = 21, and at step
        // 24 it is 63 again.
        for (int i = 0; i < 768; ++i) m->dac.entries[i] = static_cast<uint8_t>((full[i] * k + 12) / 24);
    }
    // The reference for shapes chosen anew: a canvas made here has no earlier frame to keep shapes
    // from, so the result depends only on the machine's present state and the depth.
    Frame Fresh(term::ColourDepth depth) {
        term::SymbolCanvas symbols;
        Frame f;
        term::ComposeFrame(*m, 0, 80, 50, CellShape{}, depth, symbols, f);
        return f;
    }
    static bool SameCells(const Frame& a, const Frame& b) {
        for (size_t i = 0; i < a.cells.size(); ++i) {
            const Cell &x = a.cells[i], &y = b.cells[i];
            if (x.glyph != y.glyph || !(x.fg == y.fg) || !(x.bg == y.bg)) return false;
        }
        return a.cells.size() == b.cells.size();
    }
    uint8_t full[768];
};

TEST_F(TermFade, AFadeOutKeepsEveryCellsShapeAndDimsItsColours) {
    // One canvas serves the first frame and all the dimmed ones; the shapes it remembers between
    // calls are what this test is about.
    term::SymbolCanvas symbols;
    Frame first, step;
    term::ComposeFrame(*m, 0, 80, 50, CellShape{}, term::ColourDepth::Direct, symbols, first);
    for (const int k : {23, 16, 9, 2}) {
        Step(k);
        // No pixel has changed since the first frame, only the DAC, and each step is darker than
        // the one before: the case in which shapes are to be kept.
        term::ComposeFrame(*m, 0, 80, 50, CellShape{}, term::ColourDepth::Direct, symbols, step);
        for (size_t i = 0; i < first.cells.size(); ++i) {
            const Cell &was = first.cells[i], &is = step.cells[i];
            ASSERT_EQ(is.glyph, was.glyph) << "cell " << i << " at step " << k;
            for (const auto& [a, b] : {std::pair{was.fg, is.fg}, std::pair{was.bg, is.bg}}) {
                for (const auto& [x, y] : {std::pair{a.r, b.r}, std::pair{a.g, b.g}, std::pair{a.b, b.b}}) {
                    // The colour should be the first frame's scaled by k / 24, within 6 of 255
                    // because the DAC rounds to 6 bits. Full red at step 9 is ideally 95.6, but
                    // the DAC holds 24, which scales to 97.
                    ASSERT_NEAR(y, x * k / 24.0, 6) << "cell " << i << " at step " << k;
                }
            }
        }
    }
}

TEST_F(TermFade, AnythingButADimmingChoosesTheShapesAfresh) {
    enum class Change { Pixel, Brighter, Swap };
    const std::pair<Change, const char*> cases[] = {
        {Change::Pixel, "a pixel changed"},
        {Change::Brighter, "brighter than twice the step the shapes came from"},  // 8 to 20 of 24
        {Change::Swap, "two entries swapped"},
    };
    for (const term::ColourDepth depth : {term::ColourDepth::Direct, term::ColourDepth::Palette256}) {
        for (const auto& [change, what] : cases) {
            // Run again for each case, since the case before has altered the pixels or the DAC. It
            // also restores the full palette that Step works from.
            SetUp();
            Step(8);  // the shapes chosen at a third of the brightness
            term::SymbolCanvas symbols;
            Frame kept;
            term::ComposeFrame(*m, 0, 80, 50, CellShape{}, depth, symbols, kept);
            switch (change) {
                // The pixel at (160, 100) is 1 + (22 + 20) % 4 = 3, and 3 ^ 3 = 0, so one blue
                // pixel turns black while the DAC stays as it was.
                case Change::Pixel: m->video[100 * 320 + 160] ^= 3; break;
                case Change::Brighter: Step(20); break;
                case Change::Swap:
                    // Step 6 is darker than the 8 the shapes came from, so brightness alone would
                    // look like a fade. The swap of entries 1 and 2, red and green, is what makes
                    // it something else: one goes up while the other goes down.
                    Step(6);
                    for (int c = 0; c < 3; ++c) std::swap(m->dac.entries[3 + c], m->dac.entries[6 + c]);
                    break;
            }
            // The same canvas is used again, so it still holds the shapes from step 8. If it
            // wrongly kept them, the cells would differ from those of the new canvas in Fresh.
            term::ComposeFrame(*m, 0, 80, 50, CellShape{}, depth, symbols, kept);
            EXPECT_TRUE(SameCells(kept, Fresh(depth))) << what << ", depth " << int(depth);
        }
    }
}

// A machine in 80 x 25 text mode. Tests write characters with Put in screen positions and read
// cells with At in frame positions, so the centring offset has to be added: screen cell (0, 0) is
// at column 10, row 12 on a 100 x 50 terminal.
class TermText : public testing::Test {
protected:
    void SetUp() override {
        m = std::make_unique<pc::Machine>();
        pc::SetMode(*m, pc::VideoMode::Text80);  // 80 x 25, default palette and cursor
    }
    void Put(int column, int row, uint8_t character, uint8_t attribute) {
        // A text cell is two bytes, the character first and then its attribute: foreground in the
        // low four bits, background in bits 4 to 6, and blinking in bit 7.
        m->text.cells[2 * (row * m->text.columns + column)] = character;
        m->text.cells[2 * (row * m->text.columns + column) + 1] = attribute;
    }
    const Cell& At(const Frame& f, int column, int row) { return f.cells[row * f.columns + column]; }
    term::SymbolCanvas text;  // drawing nothing: the screens here are text
    std::unique_ptr<pc::Machine> m;
};

TEST_F(TermText, CellsThroughTheAttributePaletteAndTheDac) {
    Put(0, 0, 0xC9, 0x1E);  // yellow on blue
    Put(1, 0, 'x', 0x06);   // brown: attribute colour 6 is DAC entry 14h
    Put(79, 24, 0xDB, 0x4F);
    Frame f;
    term::ComposeFrame(*m, 0, 100, 50, CellShape{}, term::ColourDepth::Direct, text,
                       f);  // the 80 x 25 screen at 10, 12
    // The screen's first cell after centring: (100 - 80) / 2 = 10 and (50 - 25) / 2 = 12. Byte C9h
    // comes out as its Unicode box corner.
    EXPECT_EQ(At(f, 10, 12).glyph, 0x2554u);
    EXPECT_EQ(At(f, 10, 12).fg, (Rgb{255, 255, 85}));
    EXPECT_EQ(At(f, 10, 12).bg, (Rgb{0, 0, 170}));
    EXPECT_EQ(At(f, 11, 12).glyph, uint32_t{'x'});
    EXPECT_EQ(At(f, 11, 12).fg, (Rgb{170, 85, 0}));
    // The last cell, (79, 24), moves by the same offset to (89, 36). Attribute 4Fh has 4 as its
    // background, the dark red checked next.
    EXPECT_EQ(At(f, 89, 36).glyph, 0x2588u);
    EXPECT_EQ(At(f, 89, 36).bg, (Rgb{170, 0, 0}));
    EXPECT_EQ(At(f, 9, 12).bg, (Rgb{0, 0, 0}));   // left of the screen
    EXPECT_EQ(At(f, 90, 36).bg, (Rgb{0, 0, 0}));  // right of it
    EXPECT_FALSE(f.blinks);

    // A DAC change recolours the cells that use the entry.
    m->dac.entries[3 * 0x14] = 63;
    // Only the red component of entry 14h was raised, from 42 to 63, so the brown's red goes from
    // 170 to 255. The canvas is the same as before, which shows that text colours are read from
    // the DAC again for each frame.
    term::ComposeFrame(*m, 0, 100, 50, CellShape{}, term::ColourDepth::Direct, text, f);
    EXPECT_EQ(At(f, 11, 12).fg, (Rgb{255, 85, 0}));
}

TEST_F(TermText, BlinkingForegroundFollowsTheVgasPhase) {
    Put(0, 0, 'B', 0x9F);  // blinking white on blue
    Frame f;
    // The length of one refresh in nanoseconds. The division drops the fraction and the 1 rounds
    // it up, so 32 * frameNs lies just after the start of refresh 32 and not just before it.
    const uint64_t frameNs = pc::kRefreshNumerator / pc::kRefreshRate + 1;
    term::ComposeFrame(*m, 0, 80, 50, CellShape{}, term::ColourDepth::Direct, text, f);
    // Tells that the frame changes with time even if the machine does not. In 9Fh bit 7 is the
    // blink and the background is 1, blue, rather than 9.
    EXPECT_TRUE(f.blinks);
    EXPECT_EQ(At(f, 0, 12).fg, (Rgb{255, 255, 255}));
    term::ComposeFrame(*m, 32 * frameNs, 80, 50, CellShape{}, term::ColourDepth::Direct, text,
                       f);  // the off half: foreground as background
    EXPECT_EQ(At(f, 0, 12).fg, (Rgb{0, 0, 170}));
    // Visible at refresh 0, hidden at 32 and visible again at 64: the two phases alternate.
    term::ComposeFrame(*m, 64 * frameNs, 80, 50, CellShape{}, term::ColourDepth::Direct, text, f);
    EXPECT_EQ(At(f, 0, 12).fg, (Rgb{255, 255, 255}));
}

TEST_F(TermText, CursorStyleAndPlaceFromTheBiosShape) {
    struct Case {
        uint8_t start, end;
        CursorStyle style;
    };
    const Case cases[] = {
        {0x06, 0x07, CursorStyle::Underline},  // the BIOS default
        {0x07, 0x07, CursorStyle::Underline},  // the one line the intro ends with
        {0x00, 0x07, CursorStyle::Block},
        {0x20, 0x00, CursorStyle::Hidden},  // bit 5: no cursor
    };
    m->text.cursorColumn = 5;
    m->text.cursorRow = 3;
    for (const Case& c : cases) {
        m->text.cursorStart = c.start;
        m->text.cursorEnd = c.end;
        Frame f;
        term::ComposeFrame(*m, 0, 90, 51, CellShape{}, term::ColourDepth::Direct, text, f);  // offset 5, 13
        EXPECT_EQ(f.cursor, c.style) << std::hex << int{c.start} << int{c.end};
        // The position is checked only for a cursor that shows. It is centred like the text: 5 +
        // (90 - 80) / 2 = 10 across and 3 + (51 - 25) / 2 = 16 down.
        if (c.style != CursorStyle::Hidden) {
            EXPECT_EQ(f.cursorColumn, 10);
            EXPECT_EQ(f.cursorRow, 16);
        }
    }
}

TEST_F(TermText, TooSmallATerminalShowsANotice) {
    Frame f;
    // 79 columns are one too few while the rows suffice, so being short in one direction is enough
    // for the notice.
    term::ComposeFrame(*m, 0, 79, 50, CellShape{}, term::ColourDepth::Direct, text, f);
    std::string row;
    // The notice is on the middle row, 50 / 2 = 25. Its glyphs are narrowed to char so that the
    // text can be searched for both sizes, the one needed and the one found.
    for (int column = 0; column < 79; ++column) row.push_back(static_cast<char>(At(f, column, 25).glyph));
    EXPECT_NE(row.find("80x50"), std::string::npos) << row;
    EXPECT_NE(row.find("79x50"), std::string::npos) << row;
    EXPECT_EQ(f.cursor, CursorStyle::Hidden);
}

TEST_F(TermText, ALargeTerminalIsDrawnInItsMiddleOnly) {
    struct Case {
        uint16_t columns, rows;
        uint16_t column, row, frameColumns, frameRows;  // the frame's place and size
    };
    // A frame is at most 320 x 200 cells and is centred, rounding down: (2000 - 320) / 2 = 840 and
    // (1000 - 200) / 2 = 400. One spare column at 321 leaves the frame at column 0. The sizes of
    // 65535, the largest a uint16_t holds, check that the arithmetic does not wrap.
    const Case cases[] = {
        {80, 50, 0, 0, 80, 50},
        {320, 200, 0, 0, 320, 200},
        {321, 50, 0, 0, 320, 50},
        {2000, 1000, 840, 400, 320, 200},
        {65535, 65535, 32607, 32667, 320, 200},
        {65535, 49, 32607, 0, 320, 49},  // the notice
        {1, 1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        Frame f;
        term::ComposeFrame(*m, 0, c.columns, c.rows, CellShape{}, term::ColourDepth::Direct, text, f);
        const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        EXPECT_EQ(f.column, c.column) << size;
        EXPECT_EQ(f.row, c.row) << size;
        EXPECT_EQ(f.columns, c.frameColumns) << size;
        EXPECT_EQ(f.rows, c.frameRows) << size;
        EXPECT_EQ(f.cells.size(), size_t{c.frameColumns} * c.frameRows) << size;
        // PictureArea answers in terminal positions, so it is compared with the frame's place plus
        // its size. The picture has to lie inside the frame, or part of it would have no cells to
        // be drawn in.
        const Area picture = term::PictureArea(c.columns, c.rows, CellShape{});
        EXPECT_GE(picture.column, f.column) << size;
        EXPECT_GE(picture.row, f.row) << size;
        EXPECT_LE(picture.column + picture.columns, f.column + f.columns) << size;
        EXPECT_LE(picture.row + picture.rows, f.row + f.rows) << size;
    }
    // The notice still says the terminal's own size.
    Frame notice;
    // The frame is only 320 columns wide here, but the notice must give the terminal's real width.
    // Its middle row is 49 / 2 = 24.
    term::ComposeFrame(*m, 0, 65535, 49, CellShape{}, term::ColourDepth::Direct, text, notice);
    std::string row;
    for (int column = 0; column < notice.columns; ++column) {
        row.push_back(static_cast<char>(At(notice, column, 24).glyph));
    }
    EXPECT_NE(row.find("65535x49"), std::string::npos) << row;
}

TEST(TermEncode, AFrameIsDrawnAtItsPlaceOnTheTerminal) {
    Frame f;
    f.columns = 2;
    f.rows = 1;
    f.column = 40000;
    f.row = 30000;
    f.cells.assign(2, Cell{'x', Rgb{255, 255, 255}, Rgb{0, 0, 0}});
    f.cursor = CursorStyle::Block;
    // Counted from the frame's corner like the cells; the encoder adds the frame's own column,
    // giving 40000 + 1.
    f.cursorColumn = 1;
    std::string out;
    // A null first frame means that nothing is known of the screen, so every cell is sent.
    term::EncodeChanges(nullptr, f, out);
    // Terminal positions count from 1 and name the row first, so row 30000 and column 40000 become
    // 30001;40001.
    EXPECT_NE(out.find("\x1b[30001;40001H"), std::string::npos) << out;           // the first cell
    // The cursor is moved before it is shown, so it does not appear for a moment after the last
    // cell drawn.
    EXPECT_NE(out.find("\x1b[30001;40002H\x1b[?25h"), std::string::npos) << out;  // the cursor
}

// A terminal model that knows what the encoder sends: CUP, SGR with 24-bit
// and 256-palette colours and the 16 colours with bold and blink as the
// bright halves, the synchronized-update and cursor modes, DECSCUSR, UTF-8.
struct Screen {
    uint16_t columns, rows;
    std::vector<Cell> cells;
    Rgb fg{170, 170, 170}, bg{0, 0, 0};
    uint16_t column = 0, row = 0;
    bool cursorShown = true;
    // -1 means that no such colour has come yet; until then the 24-bit and palette colours written
    // to fg and bg stand.
    int fg16 = -1, bg16 = -1;  // the last of SGR 30-37 and 40-47
    bool bold = false, blink = false;

    // Starts as a terminal already showing this frame, so playing a difference on it must give the
    // next one. The frame's place on the terminal is not taken over: the model suits frames drawn
    // at column 0, row 0.
    Screen(const Frame& f) : columns(f.columns), rows(f.rows), cells(f.cells) {}

    // False on anything it does not know.
    bool Play(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            const uint8_t c = static_cast<uint8_t>(bytes[i]);
            if (c == 0x1B) {
                // Each escape must open a control sequence with a bracket; any other kind fails
                // the playback.
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return false;
                size_t j = i + 2;
                // Collects everything up to the final byte, which lies between 40h and 7Eh and
                // says what the sequence does.
                std::string params;
                while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params.push_back(bytes[j++]);
                if (j >= bytes.size()) return false;
                if (!Control(params, bytes[j])) return false;
                i = j + 1;
                continue;
            }
            uint32_t code = c;
            // The first byte of a UTF-8 character tells how many follow, and the mask on the next
            // line keeps its own bits. For E2 96 80 there are 2 more: E2h & 0Fh = 2, then 16h and
            // 0 are shifted in six bits at a time, giving 2580h.
            int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (more) code = c & (0x3F >> more);
            for (int k = 0; k < more; ++k) code = code << 6 | (static_cast<uint8_t>(bytes[i + 1 + k]) & 0x3F);
            i += 1 + more;
            // The model does not wrap. After the last cell of a row the column stands one past the
            // end, which is allowed until another character arrives, so the encoder must move the
            // cursor for each new row.
            if (column >= columns || row >= rows) return false;
            cells[row * columns + column] = Cell{code, fg, bg};
            ++column;
        }
        return true;
    }
    bool Control(const std::string& params, char final) {
        if (final == 'H') {
            int r = 0, c = 0;
            // Both numbers are required; the short forms that leave one out count as unknown.
            if (sscanf(params.c_str(), "%d;%d", &r, &c) != 2) return false;
            row = static_cast<uint16_t>(r - 1);
            column = static_cast<uint16_t>(c - 1);
            return true;
        }
        if (final == 'm') {
            // Ten values hold a foreground and a background in 24-bit form, five each, the longest
            // the encoder needs at once.
            int v[10];
            int n = 0;
            size_t at = 0;
            while (at <= params.size() && n < 10) {
                // atoi stops at the semicolon by itself. An empty parameter reads as 0, the reset,
                // which the branches below do not know, so a stream that resets its attributes
                // fails to play.
                v[n++] = atoi(params.c_str() + at);
                const size_t semi = params.find(';', at);
                if (semi == std::string::npos) break;
                at = semi + 1;
            }
            // The step is made inside the branches, as a colour takes five values, a palette entry
            // three and the others one.
            for (int k = 0; k < n;) {
                if ((v[k] == 38 || v[k] == 48) && k + 4 < n && v[k + 1] == 2) {
                    const Rgb colour{static_cast<uint8_t>(v[k + 2]), static_cast<uint8_t>(v[k + 3]),
                                     static_cast<uint8_t>(v[k + 4])};
                    (v[k] == 38 ? fg : bg) = colour;
                    k += 5;
                } else if ((v[k] == 38 || v[k] == 48) && k + 2 < n && v[k + 1] == 5 && v[k + 2] >= 0 &&
                           v[k + 2] <= 255) {
                    (v[k] == 38 ? fg : bg) = term::PaletteColour(static_cast<uint8_t>(v[k + 2]));
                    k += 3;
                } else if (v[k] == 1 || v[k] == 22) {
                    // 1 turns bold on and 22 turns it off; the comparison reads the value before k
                    // moves past it. Blink works the same way with 5 and 25.
                    bold = v[k++] == 1;
                } else if (v[k] == 5 || v[k] == 25) {
                    blink = v[k++] == 5;
                } else if (v[k] >= 30 && v[k] <= 37) {
                    fg16 = v[k++] - 30;
                } else if (v[k] >= 40 && v[k] <= 47) {
                    bg16 = v[k++] - 40;
                } else {
                    return false;
                }
            }
            // Worked out after all parameters are read, so the order of bold and colour within a
            // sequence does not matter, and a bold change alone also recolours the last
            // foreground. SGR 1;31 gives 1 + 8 = colour 9.
            if (fg16 >= 0) fg = term::AnsiColour(static_cast<uint8_t>(fg16 + (bold ? 8 : 0)));
            // Blink does for the background what bold does for the foreground: it selects the
            // bright eight.
            if (bg16 >= 0) bg = term::AnsiColour(static_cast<uint8_t>(bg16 + (blink ? 8 : 0)));
            return true;
        }
        // Accepted without effect: a synchronized update changes when the terminal shows its
        // cells, not what they are.
        if (params == "?2026" && (final == 'h' || final == 'l')) return true;
        if (params == "?25") {
            cursorShown = final == 'h';
            return true;
        }
        // The cursor shapes, 3 for an underline and 1 for a block. They are recognised but not
        // recorded, so these tests do not check which one was sent.
        if (final == 'q' && (params == "3 " || params == "1 ")) return true;
        return false;
    }
};

// Cells as they look: a space's foreground does not show.
void ExpectLooksLike(const Screen& s, const Frame& f) {
    // The screen must have as many cells as the frame. A failed ASSERT leaves only this function,
    // so the calling test goes on to its next step.
    for (size_t i = 0; i < f.cells.size(); ++i) {
        const Cell& a = s.cells[i];
        const Cell& b = f.cells[i];
        ASSERT_EQ(a.glyph, b.glyph) << "cell " << i;
        ASSERT_EQ(a.bg, b.bg) << "cell " << i;
        if (b.glyph != ' ') {
            ASSERT_EQ(a.fg, b.fg) << "cell " << i;
        }
    }
}

Frame RandomFrame(std::mt19937& random, uint16_t columns, uint16_t rows) {
    Frame f;
    f.columns = columns;
    f.rows = rows;
    const Rgb palette[] = {{0, 0, 0}, {255, 255, 255}, {170, 85, 0}, {1, 2, 3}};
    // The glyphs take one, two and three bytes in UTF-8, so the encoder and the model meet each of
    // those lengths.
    const uint32_t glyphs[] = {' ', 0x2580, 'A', 0x2554, 0xE9};
    for (int i = 0; i < columns * rows; ++i) {
        // With so few glyphs and colours, neighbours are often alike, which exercises the leaving
        // out of repeated colours and unchanged cells. The braces fix the order of the three
        // draws, so a seed gives the same frame each time.
        f.cells.push_back(Cell{glyphs[random() % 5], palette[random() % 4], palette[random() % 4]});
    }
    return f;
}

TEST(TermEncode, PlayingTheChangesTurnsTheOldFrameIntoTheNew) {
    // The fixed seed makes a failing trial number reproducible.
    std::mt19937 random(6);
    for (int trial = 0; trial < 300; ++trial) {
        const uint16_t columns = static_cast<uint16_t>(1 + random() % 12),
                       rows = static_cast<uint16_t>(1 + random() % 6);
        Frame shown = RandomFrame(random, columns, rows);
        Frame next = shown;
        // From no change up to as many as there are cells. The same cell may be picked twice or
        // receive equal contents, so the real number of differences is often lower.
        const int changes = static_cast<int>(random() % (columns * rows + 1));
        const Frame other = RandomFrame(random, columns, rows);
        for (int k = 0; k < changes; ++k) {
            const size_t i = random() % next.cells.size();
            next.cells[i] = other.cells[i];
        }
        next.cursor = static_cast<CursorStyle>(random() % 3);
        next.cursorColumn = static_cast<uint16_t>(random() % columns);
        next.cursorRow = static_cast<uint16_t>(random() % rows);

        std::string bytes;
        term::EncodeChanges(&shown, next, bytes);
        Screen screen(shown);
        ASSERT_TRUE(screen.Play(bytes)) << "trial " << trial;
        ExpectLooksLike(screen, next);
        // When nothing was sent the model still has its starting cursor, which says nothing about
        // the encoder, so the cursor is checked only after some output.
        if (!bytes.empty()) {
            EXPECT_EQ(screen.cursorShown, next.cursor != CursorStyle::Hidden) << "trial " << trial;
            if (next.cursor != CursorStyle::Hidden) {
                // The drawing moves the same position as the cursor, so a visible cursor must be
                // put in its place after the last cell.
                EXPECT_EQ(screen.column, next.cursorColumn);
                EXPECT_EQ(screen.row, next.cursorRow);
            }
        }

        // Drawn whole onto a screen of anything else.
        std::string whole;
        term::EncodeChanges(nullptr, next, whole);
        // The model starts from unrelated cells, so a cell the encoder wrongly left out would show
        // up as a leftover.
        Screen blank(other);
        ASSERT_TRUE(blank.Play(whole)) << "trial " << trial;
        ExpectLooksLike(blank, next);
    }
}

// The frame as a 256-colour terminal shows it.
Frame InPalette(Frame f) {
    // The frame came by value, so the caller's own stays in full colour and can still be given to
    // the encoder.
    for (Cell& c : f.cells) {
        c.fg = term::PaletteColour(term::NearestPaletteIndex(c.fg));
        c.bg = term::PaletteColour(term::NearestPaletteIndex(c.bg));
    }
    return f;
}

// The frame as a 16-colour terminal shows it.
Frame In16Colours(Frame f) {
    for (Cell& c : f.cells) {
        c.fg = term::AnsiColour(term::NearestAnsiIndex(c.fg));
        c.bg = term::AnsiColour(term::NearestAnsiIndex(c.bg));
    }
    return f;
}

TEST(TermEncode, TheSixteenColourEncodingShowsEachColourAsItsNearest) {
    std::mt19937 random(16);
    for (int trial = 0; trial < 100; ++trial) {
        const Frame shown = RandomFrame(random, 9, 5);
        const Frame next = RandomFrame(random, 9, 5);
        std::string bytes;
        term::EncodeChanges(&shown, next, bytes, term::ColourDepth::Colours16);
        // The text 8;2; is common to 38;2; and 48;2;, so one search covers foreground and
        // background.
        EXPECT_EQ(bytes.find("8;2;"), std::string::npos) << "a 24-bit colour in trial " << trial;
        EXPECT_EQ(bytes.find("8;5;"), std::string::npos) << "a palette colour in trial " << trial;
        // The encoder gets the frames in full colour, but the terminal holds what that depth could
        // show of the old one, so the model starts from the reduced frame.
        Screen screen(In16Colours(shown));
        ASSERT_TRUE(screen.Play(bytes)) << "trial " << trial;  // knows only SGR 1, 5, 22, 25, 30-37, 40-47
        ExpectLooksLike(screen, In16Colours(next));
    }
    // The VGA's text colours are the console's own.
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(term::NearestAnsiIndex(term::AnsiColour(i)), i);
}

TEST(TermEncode, ThePaletteEncodingShowsEachColourAsItsNearestEntry) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 100; ++trial) {
        const Frame shown = RandomFrame(random, 9, 5);
        Frame next = RandomFrame(random, 9, 5);
        // Colours near each other fall on one entry: also drawn right.
        for (Cell& c : next.cells) c.bg.g = static_cast<uint8_t>(c.bg.g ^ (random() & 1));
        std::string bytes;
        term::EncodeChanges(&shown, next, bytes, term::ColourDepth::Palette256);
        EXPECT_EQ(bytes.find("8;2;"), std::string::npos) << "a 24-bit colour in trial " << trial;
        Screen screen(InPalette(shown));
        ASSERT_TRUE(screen.Play(bytes)) << "trial " << trial;
        ExpectLooksLike(screen, InPalette(next));
    }
    // A change the palette cannot show sends nothing.
    Frame f = RandomFrame(random, 9, 5);
    Frame g = f;
    // White moves by one in red, and its nearest entry is still white, so on the terminal nothing
    // differs. The encoder has to compare the colours after reducing them, not before.
    for (Cell& c : g.cells) c.bg = c.bg == term::Rgb{255, 255, 255} ? term::Rgb{254, 255, 255} : c.bg;
    std::string bytes;
    term::EncodeChanges(&f, g, bytes, term::ColourDepth::Palette256);
    EXPECT_EQ(bytes, "");
}

TEST(TermPalette, NearestEntryOfEveryDacColour) {
    // Every colour a 6-bit DAC value scales to, against a search of the cube
    // and the greys; and a few between them, as averaged half blocks are.
    auto distance = [](term::Rgb a, term::Rgb b) {
        const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
        return dr * dr + dg * dg + db * db;
    };
    auto check = [&](term::Rgb c) {
        int best = INT32_MAX;
        // The search leaves out entries 0 to 15, whose colours depend on the terminal's settings;
        // from 16 on the cube and the greys are fixed.
        for (int i = 16; i < 256; ++i) best = std::min(best, distance(c, term::PaletteColour(static_cast<uint8_t>(i))));
        const uint8_t got = term::NearestPaletteIndex(c);
        ASSERT_GE(got, 16);
        // Distances are compared rather than indices, because two entries may be equally near and
        // either is right.
        ASSERT_EQ(distance(c, term::PaletteColour(got)), best) << c << " gave " << int{got};
    };
    for (int r = 0; r < 64; ++r) {
        for (int g = 0; g < 64; ++g) {
            for (int b = 0; b < 64; ++b) {
                // Scales 6 bits to 8 with rounding: 21 gives (5355 + 31) / 63 = 85 and 63 gives
                // 255. The loops cover all 64 * 64 * 64 = 262144 DAC colours.
                check(term::Rgb{static_cast<uint8_t>((r * 255 + 31) / 63), static_cast<uint8_t>((g * 255 + 31) / 63),
                                static_cast<uint8_t>((b * 255 + 31) / 63)});
            }
        }
    }
    // Random bytes also reach the values between the DAC's 64 levels, which averaging pixels in a
    // cell can produce.
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        check(
            term::Rgb{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())});
    }
    // The cube and the greys map onto themselves.
    for (int i = 16; i < 256; ++i) {
        const term::Rgb c = term::PaletteColour(static_cast<uint8_t>(i));
        EXPECT_EQ(term::PaletteColour(term::NearestPaletteIndex(c)), c) << i;
    }
}

TEST(TermPalette, DepthFromColorterm) {
    struct Case {
        const char* colorterm;
        term::ColourDepth depth;
    };
    // Only truecolor and 24bit count as a promise of direct colour. Any other text, an empty one
    // or an unset variable falls back to the palette.
    const Case cases[] = {
        {nullptr, term::ColourDepth::Palette256}, {"", term::ColourDepth::Palette256},
        {"truecolor", term::ColourDepth::Direct}, {"24bit", term::ColourDepth::Direct},
        {"yes", term::ColourDepth::Palette256},   {"gnome-terminal", term::ColourDepth::Palette256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term::DepthFromColorterm(c.colorterm), c.depth) << (c.colorterm ? c.colorterm : "(unset)");
    }
}

TEST(TermEncode, NothingChangedSendsNothing) {
    std::mt19937 random(1);
    Frame f = RandomFrame(random, 10, 4);
    f.cursor = CursorStyle::Underline;
    std::string bytes;
    // The frame has a visible cursor and is compared with itself, so an unmoved cursor must not
    // cause output either, not even the wrapping of an empty update.
    term::EncodeChanges(&f, f, bytes);
    EXPECT_EQ(bytes, "");
    // A space whose unseen foreground changed is no change either.
    Frame g = f;
    g.cells[0] = Cell{' ', {1, 1, 1}, {0, 0, 0}};
    Frame h = g;
    h.cells[0].fg = Rgb{200, 0, 0};
    term::EncodeChanges(&g, h, bytes);
    EXPECT_EQ(bytes, "");
}

// An 80x50 frame with every cell `cell`.
Frame Filled(const Cell& cell) {
    Frame f;
    f.columns = 80;
    f.rows = 50;
    f.cells.assign(80 * 50, cell);
    return f;
}

TEST(TermEncode, OneChangedCellIsOneUpdateOfIt) {
    const Frame shown = Filled(Cell{' ', {0, 0, 0}, {0, 0, 0}});
    Frame next = shown;
    // Row 7, column 12 in the frame, hence 8;13 in the expected bytes.
    next.cells[7 * 80 + 12] = Cell{0x2580, {255, 0, 0}, {0, 0, 255}};
    std::string bytes;
    term::EncodeChanges(&shown, next, bytes);
    // The order matters: the update opens, the cursor is hidden so that it does not flicker across
    // the cells, then come the move, both colours in one sequence and the glyph, and the update
    // closes. The cursor is hidden in this frame, so nothing shows it again.
    EXPECT_EQ(bytes, "\x1b[?2026h\x1b[?25l\x1b[8;13H\x1b[38;2;255;0;0;48;2;0;0;255m\xE2\x96\x80\x1b[?2026l");
}

TEST(TermEncode, ColoursAreSentOnlyWhenTheyChange) {
    const Frame f = Filled(Cell{0x2580, {10, 20, 30}, {40, 50, 60}});
    std::string bytes;
    term::EncodeChanges(nullptr, f, bytes);
    size_t count = 0;
    // Counts how often a foreground is set. All 4000 cells share one, and it has to survive the
    // cursor moves between rows.
    for (size_t at = bytes.find("38;2;"); at != std::string::npos; at = bytes.find("38;2;", at + 1)) ++count;
    EXPECT_EQ(count, 1u);
    // Autowrap is off, so each row starts with a cursor move.
    count = 0;
    // An H can only come from a cursor move here, as the glyph's bytes are E2 96 80. 50 moves for
    // 50 rows mean that cells within a row follow each other without one.
    for (size_t at = bytes.find('H'); at != std::string::npos; at = bytes.find('H', at + 1)) ++count;
    EXPECT_EQ(count, 50u);
}

}  // namespace
