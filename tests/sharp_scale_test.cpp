// The window's sharp scaler on every size pair that matters: the scan-outs
// of both modes at whole multiples, at the default windows, at the
// smallest window and at a 4K screen's 4:3 area. Every output pixel that
// lies inside one source pixel must be that pixel's colour exactly; one
// that straddles an edge must lie between the two colours it mixes; and a
// flat screen must stay exactly flat (weights that do not sum to a whole
// would darken it).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "display/render.h"
#include "display/sharp_scale.h"

namespace {

struct SizeCase {
    uint16_t fromW, fromH;
    int toW, toH;
};

// "320x200_to_1600x1200": the test's name and what a failure prints.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.fromW << 'x' << c.fromH << "_to_" << c.toW << 'x' << c.toH;
}

class SharpScale : public ::testing::TestWithParam<SizeCase> {
protected:
    void Fill(bool flat) {
        image->width = GetParam().fromW;
        image->height = GetParam().fromH;
        for (uint32_t i = 0; i < uint32_t{image->width} * image->height; ++i) {
            // A checkerboard of two colours per pixel, far enough apart
            // that a wrong source pixel cannot pass for the right one.
            const uint32_t x = i % image->width, y = i / image->width;
            const bool odd = ((x + y) & 1) != 0;
            image->rgb[3 * i] = flat ? 0x5A : odd ? 0xF0 : 0x10;
            image->rgb[3 * i + 1] = flat ? 0xA5 : static_cast<uint8_t>(x * 7);
            image->rgb[3 * i + 2] = flat ? 0x3C : static_cast<uint8_t>(y * 13);
        }
    }
    uint32_t Source(uint32_t x, uint32_t y) const {
        const uint8_t* p = image->rgb + 3 * (y * image->width + x);
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    std::vector<uint32_t> Scaled() {
        const int w = GetParam().toW, h = GetParam().toH;
        const size_t pitch = static_cast<size_t>(w) + 3;  // rows need not be packed
        std::vector<uint32_t> out(pitch * static_cast<size_t>(h), 0xDEADBEEF);
        scaler.Scale(*image, out.data(), pitch, w, h);
        // Nothing written past each row's end.
        for (int y = 0; y < h; ++y) {
            for (size_t x = static_cast<size_t>(w); x < pitch; ++x) EXPECT_EQ(out[y * pitch + x], 0xDEADBEEFu);
        }
        pitch_ = pitch;
        return out;
    }
    std::unique_ptr<display::Image> image = std::make_unique<display::Image>();
    display::SharpScaler scaler;
    size_t pitch_ = 0;
};

TEST_P(SharpScale, FlatScreenStaysExactlyFlat) {
    Fill(true);
    const std::vector<uint32_t> out = Scaled();
    for (int y = 0; y < GetParam().toH; ++y) {
        for (int x = 0; x < GetParam().toW; ++x) {
            ASSERT_EQ(out[y * pitch_ + x], 0x5AA53Cu) << "at " << x << "," << y;
        }
    }
}

// Each output pixel, by where its centre falls and whether it lies wholly
// inside one source pixel on each axis.
TEST_P(SharpScale, PixelsInsideOneSourcePixelAreExactAndEdgesMixOnlyNeighbours) {
    Fill(false);
    const std::vector<uint32_t> out = Scaled();
    const SizeCase c = GetParam();
    int mixedColumns = 0;
    for (int y = 0; y < c.toH; ++y) {
        // Source rows this output row touches: [y*fromH/toH, ((y+1)*fromH-1)/toH].
        const uint32_t top = static_cast<uint32_t>(uint64_t{static_cast<uint64_t>(y)} * c.fromH / c.toH);
        const uint32_t bottom = static_cast<uint32_t>((uint64_t{static_cast<uint64_t>(y) + 1} * c.fromH - 1) / c.toH);
        for (int x = 0; x < c.toW; ++x) {
            const uint32_t left = static_cast<uint32_t>(uint64_t{static_cast<uint64_t>(x)} * c.fromW / c.toW);
            const uint32_t right =
                static_cast<uint32_t>((uint64_t{static_cast<uint64_t>(x) + 1} * c.fromW - 1) / c.toW);
            const uint32_t got = out[y * pitch_ + x];
            if (top == bottom && left == right) {
                ASSERT_EQ(got, Source(left, top)) << "at " << x << "," << y;
                continue;
            }
            if (y == 0 && left != right) ++mixedColumns;
            // A mix: each channel within the range of the pixels it covers.
            for (int shift = 0; shift <= 16; shift += 8) {
                uint32_t lo = 255, hi = 0;
                for (uint32_t sy = top; sy <= bottom; ++sy) {
                    for (uint32_t sx = left; sx <= right; ++sx) {
                        const uint32_t v = Source(sx, sy) >> shift & 0xFF;
                        lo = v < lo ? v : lo;
                        hi = v > hi ? v : hi;
                    }
                }
                const uint32_t v = got >> shift & 0xFF;
                ASSERT_TRUE(v >= lo && v <= hi) << "at " << x << "," << y << " channel " << shift;
            }
        }
    }
    // Scaling up, only columns on a source edge are mixed, at most one per edge.
    if (c.toW >= c.fromW) {
        EXPECT_LE(mixedColumns, c.fromW - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, SharpScale,
    ::testing::Values(SizeCase{320, 200, 1600, 1200},                                  // whole multiples: nothing mixed
                      SizeCase{720, 400, 2160, 1600}, SizeCase{320, 200, 320, 240},    // the smallest window
                      SizeCase{720, 400, 320, 240},                                    // text shrunk to it
                      SizeCase{320, 200, 960, 720}, SizeCase{720, 400, 960, 720},      // the default windows
                      SizeCase{720, 400, 1280, 960}, SizeCase{320, 200, 2560, 1920},   // 4K's 4:3 area
                      SizeCase{720, 400, 2560, 1920}, SizeCase{320, 200, 1001, 751}),  // odd sizes
    ::testing::PrintToStringParamName());

TEST(SharpScaleWholeMultiple, EveryPixelIsItsSourcePixel) {
    auto image = std::make_unique<display::Image>();
    image->width = 320;
    image->height = 200;
    for (uint32_t i = 0; i < 320u * 200u * 3u; ++i) image->rgb[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    std::vector<uint32_t> out(1600 * 1200);
    display::SharpScaler scaler;
    scaler.Scale(*image, out.data(), 1600, 1600, 1200);
    for (uint32_t y = 0; y < 1200; ++y) {
        for (uint32_t x = 0; x < 1600; ++x) {
            const uint8_t* p = image->rgb + 3 * ((y / 6) * 320 + x / 5);
            ASSERT_EQ(out[y * 1600 + x], uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) << x << "," << y;
        }
    }
}

}  // namespace
