// The video's 4:2:0 conversion: BT.709's studio-range values of the
// primaries, black and white, each chroma sample the mean of its 2x2
// pixels, and a picture converted in bands the same as in one pass.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "recording/yuv420.h"

namespace {

struct Converted {
    std::vector<uint8_t> y, cb, cr;
    explicit Converted(int width, int height)
        : y(size_t(width) * height), cb(size_t(width / 2) * (height / 2)), cr(cb.size()) {}
    recording::Yuv420Planes Planes(int width) {
        return {y.data(), cb.data(), cr.data(), size_t(width), size_t(width / 2)};
    }
};

TEST(Yuv420, FlatColoursTakeBt709StudioRangeValues) {
    struct Case {
        uint32_t rgb;
        uint8_t y, cb, cr;
    };
    const Case cases[] = {
        {0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0xFF0000, 63, 102, 240},
        {0x00FF00, 173, 42, 26},  {0x0000FF, 32, 240, 118},  {0x808080, 126, 128, 128},
    };
    for (const Case& c : cases) {
        const uint32_t block[4] = {c.rgb, c.rgb, c.rgb, c.rgb};
        Converted out(2, 2);
        recording::ConvertToYuv420(block, 2, 2, 0, 2, out.Planes(2));
        for (uint8_t y : out.y) EXPECT_EQ(y, c.y) << std::hex << c.rgb;
        EXPECT_EQ(out.cb[0], c.cb) << std::hex << c.rgb;
        EXPECT_EQ(out.cr[0], c.cr) << std::hex << c.rgb;
    }
}

TEST(Yuv420, EachPixelKeepsItsLumaAndTheBlockSharesTheMeanChroma) {
    // Red, green, blue and black in one block: each Y' its own, the chroma
    // that of their mean colour, a grey.
    const uint32_t block[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    Converted out(2, 2);
    recording::ConvertToYuv420(block, 2, 2, 0, 2, out.Planes(2));
    EXPECT_EQ(out.y[0], 63);
    EXPECT_EQ(out.y[1], 173);
    EXPECT_EQ(out.y[2], 32);
    EXPECT_EQ(out.y[3], 16);
    EXPECT_EQ(out.cb[0], 128);
    EXPECT_EQ(out.cr[0], 128);
}

TEST(Yuv420, BandsOfRowsGiveThePictureOfOnePass) {
    constexpr int kWidth = 38, kHeight = 22, kPitch = 41;  // rows apart by more than the width
    std::vector<uint32_t> picture(size_t(kPitch) * kHeight);
    uint32_t seed = 12345;
    for (uint32_t& p : picture) p = (seed = seed * 1103515245u + 12345u) >> 8;
    Converted whole(kWidth, kHeight), banded(kWidth, kHeight);
    recording::ConvertToYuv420(picture.data(), kPitch, kWidth, 0, kHeight, whole.Planes(kWidth));
    const int bands[][2] = {{0, 6}, {6, 8}, {8, 16}, {16, kHeight}};
    for (const auto& band : bands) {
        recording::ConvertToYuv420(picture.data(), kPitch, kWidth, band[0], band[1], banded.Planes(kWidth));
    }
    EXPECT_EQ(banded.y, whole.y);
    EXPECT_EQ(banded.cb, whole.cb);
    EXPECT_EQ(banded.cr, whole.cr);
}

}  // namespace
