// Ctrl+F5's files: exactly 4:3 with every pixel one of the screen's own
// (nearest, no blending), named by the second and numbered -2, -3 when
// shots share it, never replacing a file, and leaving nothing on failure.
#include <errno.h>
#include <gtest/gtest.h>

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "display/render.h"
#include "hosts/window/screenshot.h"

namespace {

// Saves screenshots into a temporary directory and reads them back through libpng to check size,
// pixels, names and failure behaviour. The fixture makes a new directory for each test and a fixed
// local time, so file names are known beforehand and shots within a test compete for the same
// second. Pattern supplies an image whose colours are computed from the coordinates, and ReadPng
// returns the saved file as packed RGB to hold against it.
struct Png {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Uses libpng's simplified API in its fixed order: begin reads the header, then the wanted format
// is set, then finish decodes into that format. PNG_IMAGE_SIZE depends on the format, so setting
// it later would size the buffer wrongly. Row stride 0 means rows without padding, which the
// tests' 3 * (y * w + x) indexing relies on.
bool ReadPng(const std::string& path, Png& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

std::string ReadAll(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    // A text no test writes, so a file that has vanished fails the comparison and shows why.
    if (f == nullptr) return "(missing)";
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    fclose(f);
    return text;
}

class ScreenshotDirectory : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/screenshot_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        local_ = tm{};
        // tm counts years from 1900 and months from 0, so these fields say 22 December 1993,
        // 22:32:05.
        local_.tm_year = 93;
        local_.tm_mon = 11;
        local_.tm_mday = 22;
        local_.tm_hour = 22;
        local_.tm_min = 32;
        local_.tm_sec = 5;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    // A scan-out whose every pixel says where it came from.
    static std::unique_ptr<display::Image> Pattern(uint16_t width, uint16_t height) {
        auto image = std::make_unique<display::Image>();
        image->width = width;
        image->height = height;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                uint8_t* p = image->rgb + 3 * (y * width + x);
                p[0] = static_cast<uint8_t>(x);
                // Holds the bits of x above the low eight, and the low four bits of y in the upper
                // half. Pixel (300, 5) becomes 44, 81, 5, so a sample taken one column or row off
                // shows up.
                p[1] = static_cast<uint8_t>(x >> 8 | y << 4);
                p[2] = static_cast<uint8_t>(y);
            }
        }
        return image;
    }
    std::string dir_;
    tm local_;
};

TEST(Screenshot, SizesAreExactlyFourByThree) {
    struct Case {
        uint16_t width, height;
        uint32_t outWidth, outHeight;
    };
    // 320x200 grows by whole factors, 5 across and 6 down. 720x400 grows by 3 across but 4.05
    // down, so its source rows cannot all get the same number of output rows.
    const Case cases[] = {{320, 200, 1600, 1200}, {720, 400, 2160, 1620}};
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0;
        window::ScreenshotSize(c.width, c.height, w, h);
        EXPECT_EQ(w, c.outWidth);
        EXPECT_EQ(h, c.outHeight);
        EXPECT_EQ(w * 3, h * 4);
    }
}

TEST(Screenshot, NamesCountUpWithinASecond) {
    tm local{};
    local.tm_year = 126;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    EXPECT_EQ(window::ScreenshotName(local, 1), "intro-20260102-030405.png");
    EXPECT_EQ(window::ScreenshotName(local, 2), "intro-20260102-030405-2.png");
    EXPECT_EQ(window::ScreenshotName(local, 13), "intro-20260102-030405-13.png");
}

TEST_F(ScreenshotDirectory, EveryPixelIsTheScreenPixelUnderIt) {
    for (const auto& [width, height] : {std::pair<uint16_t, uint16_t>{320, 200}, {720, 400}}) {
        const auto image = Pattern(width, height);
        // Both sizes are saved at the same second in the same directory, so the returned path must
        // be used; the second shot does not get the plain name.
        const std::string path = window::SaveScreenshot(*image, dir_, local_);
        ASSERT_FALSE(path.empty());
        Png png;
        ASSERT_TRUE(ReadPng(path, png)) << path;
        uint32_t w = 0, h = 0;
        window::ScreenshotSize(width, height, w, h);
        ASSERT_EQ(png.width, w);
        ASSERT_EQ(png.height, h);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // Columns grow by a whole factor, so rounding down is exact. Rows are picked by
                // the output pixel's centre: for 400 to 1620, output row 4 gives 4.5 * 400 / 1620
                // = 1.11, source row 1, where its top edge (0.99) would give row 0.
                const uint32_t sx = x * width / w, sy = static_cast<uint32_t>((y + 0.5) * height / h);
                const uint8_t* want = image->rgb + 3 * (sy * width + sx);
                const uint8_t* got = png.rgb.data() + 3 * (size_t{y} * w + x);
                ASSERT_TRUE(want[0] == got[0] && want[1] == got[1] && want[2] == got[2])
                    << width << "x" << height << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(ScreenshotDirectory, ShotsInOneSecondNeverReplaceAFile) {
    const auto image = Pattern(320, 200);
    // Someone else's file already has the first name.
    const std::string first = dir_ + "/" + window::ScreenshotName(local_, 1);
    FILE* f = fopen(first.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("not ours", f);
    fclose(f);
    EXPECT_EQ(window::SaveScreenshot(*image, dir_, local_), dir_ + "/" + window::ScreenshotName(local_, 2));
    EXPECT_EQ(window::SaveScreenshot(*image, dir_, local_), dir_ + "/" + window::ScreenshotName(local_, 3));
    EXPECT_EQ(ReadAll(first), "not ours");
    // The numbered file must be a readable picture, not just a reserved name.
    Png png;
    EXPECT_TRUE(ReadPng(dir_ + "/" + window::ScreenshotName(local_, 2), png));
}

TEST_F(ScreenshotDirectory, AFailedShotLeavesNothing) {
    const auto image = Pattern(320, 200);
    testing::internal::CaptureStderr();
    EXPECT_EQ(window::SaveScreenshot(*image, dir_ + "/missing", local_), "");
    // Zero width and height: the directory is fine this time, so the refusal has to come from the
    // image itself.
    display::Image empty{};
    EXPECT_EQ(window::SaveScreenshot(empty, dir_, local_), "");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("missing"), std::string::npos) << said;
    const std::string listing = dir_ + "/" + window::ScreenshotName(local_, 1);
    struct stat st;
    EXPECT_NE(stat(listing.c_str(), &st), 0) << "a failed shot left " << listing;
}

TEST_F(ScreenshotDirectory, SaysAFailureInTheOneForm) {
    const auto image = Pattern(320, 200);
    testing::internal::CaptureStderr();
    EXPECT_EQ(window::SaveScreenshot(*image, dir_ + "/missing", local_), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) + ": screenshot: " + dir_ + "/missing/" +
                  window::ScreenshotName(local_, 1) + ": No such file or directory\n");
}

}  // namespace
