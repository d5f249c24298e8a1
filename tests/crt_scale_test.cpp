// The monitor look's scaler: a flat screen keeps its brightness at every
// level and size (the gaps, the grille and the glow only move light
// about); the 400 scan lines show their gaps, mode 13h's rows each two of
// them, the text modes' rows one each; the grille's stripes lie one output
// pixel apart; and the look's names.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/crt_scale.h"
#include "display/render.h"

namespace {

struct Frame {
    int width, height;
    std::vector<uint32_t> pixels;
    uint8_t Channel(int x, int y, int shift) const {
        return static_cast<uint8_t>(pixels[static_cast<size_t>(y) * width + x] >> shift);
    }
    // The mean of all three channels over row y.
    double RowLevel(int y) const {
        double sum = 0;
        for (int x = 0; x < width; ++x) {
            for (int shift : {0, 8, 16}) sum += Channel(x, y, shift);
        }
        return sum / (3.0 * width);
    }
};

class CrtScaleTest : public ::testing::Test {
protected:
    // Every pixel `level` in all three channels, except the rows `lit` at `litLevel`.
    void Fill(uint16_t w, uint16_t h, uint8_t level, int lit = -1, uint8_t litLevel = 0) {
        image->width = w;
        image->height = h;
        for (uint32_t i = 0; i < uint32_t{w} * h; ++i) {
            const uint8_t v = static_cast<int>(i / w) == lit ? litLevel : level;
            image->rgb[3 * i] = image->rgb[3 * i + 1] = image->rgb[3 * i + 2] = v;
        }
    }
    Frame Scale(int w, int h) {
        Frame f{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xDEADBEEF)};
        scaler.Scale(*image, f.pixels.data(), static_cast<size_t>(w), w, h);
        return f;
    }
    std::unique_ptr<display::Image> image = std::make_unique<display::Image>();
    display::CrtScaler scaler;
};

struct SizeCase {
    uint16_t fromW, fromH;
    int toW, toH;
};
const SizeCase kSizes[] = {
    {320, 200, 1920, 1440}, {720, 400, 1920, 1440}, {320, 200, 1600, 1200}, {720, 400, 1440, 1080},
    {320, 200, 960, 720},   {720, 400, 640, 480},   {320, 200, 320, 240},   {720, 400, 2560, 1920},
};

TEST_F(CrtScaleTest, FlatScreenKeepsItsBrightnessAndStaysInRange) {
    for (const SizeCase& size : kSizes) {
        for (uint8_t level : {0, 1, 20, 63, 128, 200, 254, 255}) {
            Fill(size.fromW, size.fromH, level);
            const Frame f = Scale(size.toW, size.toH);
            double sum = 0;
            for (int y = 0; y < f.height; ++y) sum += f.RowLevel(y);
            const double mean = sum / f.height;
            // Within 1.5 % of full scale: the light is moved about, not lost.
            EXPECT_NEAR(mean, level, 255 * 0.015)
                << size.fromW << "x" << size.fromH << " to " << size.toW << "x" << size.toH << " at " << int{level};
            for (uint32_t p : f.pixels) ASSERT_EQ(p >> 24, 0u) << "the padding byte is written as 0";
            if (level == 0) {
                for (uint32_t p : f.pixels) ASSERT_EQ(p, 0u) << "black stays black";
            }
        }
    }
}

// A mid grey at 3 output rows a scan line (1200 rows for 400 lines): the
// row at each line's centre is lit more than the rows at its edges, where
// the beam's passes meet.
TEST_F(CrtScaleTest, ScanLinesShowTheirGapsInBothModes) {
    for (const SizeCase& size : {SizeCase{320, 200, 1600, 1200}, SizeCase{720, 400, 1600, 1200}}) {
        Fill(size.fromW, size.fromH, 96);
        const Frame f = Scale(size.toW, size.toH);
        for (int line = 0; line < 400; ++line) {
            const double edge = f.RowLevel(3 * line), centre = f.RowLevel(3 * line + 1);
            ASSERT_GT(centre, edge * 1.5) << "scan line " << line << " of " << size.fromW << "x" << size.fromH;
        }
    }
    // Bright lines bloom into their gaps: full white is flat.
    Fill(320, 200, 255);
    const Frame white = Scale(1600, 1200);
    EXPECT_GT(white.RowLevel(0), 200);
}

// One lit row of the scan-out: in mode 13h it is scanned twice, so it
// lights two scan lines (2r and 2r + 1, a gap between them); in the text
// modes it is one scan line, the font's own row. Outside them only the
// glow's faint light is seen.
TEST_F(CrtScaleTest, ARowLightsItsOwnScanLinesOnly) {
    struct Case {
        uint16_t fromW, fromH;
        int row;
        int firstLine, lines;
    };
    for (const Case& c : {Case{320, 200, 100, 200, 2}, Case{720, 400, 201, 201, 1}, Case{720, 400, 0, 0, 1}}) {
        Fill(c.fromW, c.fromH, 0, c.row, 160);
        const Frame f = Scale(1920, 1440);  // 3.6 output rows a scan line
        const double top = c.firstLine * 3.6, bottom = (c.firstLine + c.lines) * 3.6;
        for (int y = 0; y < f.height; ++y) {
            const double level = f.RowLevel(y);
            if (y + 1 <= top || y >= bottom) {
                EXPECT_LT(level, 40) << "row " << y << " outside lines " << c.firstLine << "+" << c.lines;
            }
        }
        for (int line = c.firstLine; line < c.firstLine + c.lines; ++line) {
            const int centre = static_cast<int>((line + 0.5) * 3.6);
            EXPECT_GT(f.RowLevel(centre), 120) << "the centre of lit line " << line;
        }
    }
}

// Each channel peaks under its own stripe: red, green, blue from the left,
// one output pixel each.
TEST_F(CrtScaleTest, GrilleStripesAreOneOutputPixelEach) {
    Fill(320, 200, 128);
    const Frame f = Scale(1920, 1440);
    const int y = 721;  // a scan line's centre
    for (int x = 0; x + 2 < f.width; x += 3) {
        ASSERT_GT(f.Channel(x, y, 16), f.Channel(x + 1, y, 16)) << "red at " << x;
        ASSERT_GT(f.Channel(x + 1, y, 8), f.Channel(x + 2, y, 8)) << "green at " << x + 1;
        ASSERT_GT(f.Channel(x + 2, y, 0), f.Channel(x, y, 0)) << "blue at " << x + 2;
    }
}

TEST(AppearanceTest, NamesRoundTripAndOthersAreRefused) {
    for (display::Appearance a : {display::Appearance::Sharp, display::Appearance::Crt}) {
        display::Appearance back =
            a == display::Appearance::Crt ? display::Appearance::Sharp : display::Appearance::Crt;
        ASSERT_TRUE(display::AppearanceNamed(display::AppearanceName(a), back));
        EXPECT_EQ(back, a);
    }
    display::Appearance a = display::Appearance::Sharp;
    for (const char* bad : {"", "CRT", "crt-auto", "sharp ", "smooth"})
        EXPECT_FALSE(display::AppearanceNamed(bad, a)) << bad;
}

}  // namespace
