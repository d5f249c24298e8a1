// The VGA scan-out: 6-to-8-bit DAC scaling, mode 13h pixels through the DAC,
// text cells through the attribute controller's palette and the DAC, the 9th
// dot of each cell, the hardware cursor's scan lines and both blink rates,
// and PNG files of the result read back through libpng.
#include <errno.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "display/render.h"
#include "platform/emulated/rom_fonts.h"
#include "recording/png_file.h"
#include "rgb_print.h"

namespace {

using display::Rgb;

Rgb PixelAt(const display::Image& image, int x, int y) {
    const uint8_t* at = image.rgb + 3 * (y * image.width + x);
    return {at[0], at[1], at[2]};
}

Rgb Expected6(uint8_t r, uint8_t g, uint8_t b) {
    return {display::Scale6To8(r), display::Scale6To8(g), display::Scale6To8(b)};
}

// A hand-made machine in 80-column text: every DAC entry a distinct colour,
// the attribute controller's palette not the identity, so that a colour that
// skipped either stage would show.
class TextMachine : public testing::Test {
protected:
    void SetUp() override {
        m = std::make_unique<pc::Machine>();
        m->mode = pc::VideoMode::Text80;
        for (int i = 0; i < 256; ++i) {
            m->dac.entries[3 * i] = static_cast<uint8_t>(i & 0x3F);
            m->dac.entries[3 * i + 1] = static_cast<uint8_t>((i >> 2) & 0x3F);
            m->dac.entries[3 * i + 2] = static_cast<uint8_t>(63 - (i & 0x3F));
        }
        for (int i = 0; i < 16; ++i) {
            m->attributePalette[i] = static_cast<uint8_t>(0x30 + 15 - i);
        }
        pc::TextScreen& t = m->text;
        t.columns = 80;
        t.rows = 25;
        t.fontHeight = 16;
        pc::ClearText(t);
        t.cursorStart = 0x20;  // hidden unless a test shows it
        t.cursorEnd = 0x00;
        t.cursorColumn = 79;
        t.cursorRow = 24;
    }

    void Put(int column, int row, uint8_t character, uint8_t attribute) {
        m->text.cells[2 * (row * 80 + column)] = character;
        m->text.cells[2 * (row * 80 + column) + 1] = attribute;
    }

    Rgb Colour(int attributeColour) const {
        const uint8_t entry = m->attributePalette[attributeColour];
        return Expected6(m->dac.entries[3 * entry], m->dac.entries[3 * entry + 1], m->dac.entries[3 * entry + 2]);
    }

    const display::Image& Render(uint64_t nowNs = 0) {
        display::RenderScreen(*m, nowNs, *image);
        return *image;
    }

    std::unique_ptr<pc::Machine> m;
    std::unique_ptr<display::Image> image = std::make_unique<display::Image>();
};

// The first ns of 70 Hz refresh `frame`: refresh k starts at
// floor(k * 1e9 / 70) ns, the instants at which the machine's display waits
// end and the GIF samples the screen.
uint64_t FrameStart(uint64_t frame) { return frame * 1000000000 / 70; }

TEST(Scale6To8, AllSixtyFourValuesRoundToNearest) {
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(display::Scale6To8(static_cast<uint8_t>(v)), std::lround(v * 255.0 / 63.0)) << v;
    }
    EXPECT_EQ(display::Scale6To8(0), 0);
    EXPECT_EQ(display::Scale6To8(21), 85);
    EXPECT_EQ(display::Scale6To8(42), 170);
    EXPECT_EQ(display::Scale6To8(63), 255);
}

TEST(RenderGraphics, EveryPixelIsItsDacEntrysColour) {
    auto m = std::make_unique<pc::Machine>();
    m->mode = pc::VideoMode::Graphics320;
    for (int i = 0; i < 256; ++i) {
        m->dac.entries[3 * i] = static_cast<uint8_t>(i % 64);
        m->dac.entries[3 * i + 1] = static_cast<uint8_t>(i / 4);
        m->dac.entries[3 * i + 2] = static_cast<uint8_t>((i * 7) % 64);
    }
    for (int i = 0; i < 64000; ++i) {
        m->video[i] = static_cast<uint8_t>((i * 31 + i / 320) & 0xFF);
    }
    auto image = std::make_unique<display::Image>();
    display::RenderScreen(*m, 0, *image);
    ASSERT_EQ(image->width, 320);
    ASSERT_EQ(image->height, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t entry = m->video[x + 320 * y];
            ASSERT_EQ(PixelAt(*image, x, y), Expected6(m->dac.entries[3 * entry], m->dac.entries[3 * entry + 1],
                                                       m->dac.entries[3 * entry + 2]))
                << x << "," << y;
        }
    }
    // A DAC change recolours the pixels that use the entry, nothing else.
    const uint8_t entry = m->video[0];
    m->dac.entries[3 * entry] = 63;
    m->dac.entries[3 * entry + 1] = 0;
    m->dac.entries[3 * entry + 2] = 0;
    display::RenderScreen(*m, 0, *image);
    EXPECT_EQ(PixelAt(*image, 0, 0), Rgb({255, 0, 0}));
}

TEST_F(TextMachine, AttributeColoursGoThroughThePaletteRegistersToTheDac) {
    Put(0, 0, 0xDB, 0x1E);  // full block: all foreground
    Put(1, 0, ' ', 0x1E);   // all background
    Put(2, 0, 0xDB, 0x7F);  // brightest foreground, background 7
    const display::Image& out = Render();
    ASSERT_EQ(out.width, 720);
    ASSERT_EQ(out.height, 400);
    EXPECT_EQ(PixelAt(out, 3, 5), Colour(0x0E));
    EXPECT_EQ(PixelAt(out, 9 + 3, 5), Colour(0x01));
    EXPECT_EQ(PixelAt(out, 18 + 3, 5), Colour(0x0F));
    // The DAC entry's colour, not the attribute's colour number: changing the
    // entry that register 0Eh names recolours the text.
    const uint8_t entry = m->attributePalette[0x0E];
    m->dac.entries[3 * entry] = 10;
    m->dac.entries[3 * entry + 1] = 20;
    m->dac.entries[3 * entry + 2] = 30;
    EXPECT_EQ(PixelAt(Render(), 3, 5), Expected6(10, 20, 30));
}

// Every character in both fonts: dots 0-7 from the font, dot 8 from the
// font's dot 7 for C0h-DFh and the background for all others.
TEST_F(TextMachine, NinthDotRepeatsTheEighthOnlyForLineGraphics) {
    struct Layout {
        uint8_t rows, height;
        const uint8_t* font;
    };
    for (const Layout& layout : {Layout{25, 16, pc::kFont8x16}, Layout{50, 8, pc::kFont8x8}}) {
        m->text.rows = layout.rows;
        m->text.fontHeight = layout.height;
        for (int c = 0; c < 256; ++c) {
            Put(c % 80, c / 80, static_cast<uint8_t>(c), 0x1E);
        }
        const display::Image& out = Render();
        const Rgb fg = Colour(0x0E);
        const Rgb bg = Colour(0x01);
        for (int c = 0; c < 256; ++c) {
            const int x0 = (c % 80) * 9;
            const int y0 = (c / 80) * layout.height;
            for (int line = 0; line < layout.height; ++line) {
                const uint8_t bits = layout.font[c * layout.height + line];
                for (int dot = 0; dot < 8; ++dot) {
                    ASSERT_EQ(PixelAt(out, x0 + dot, y0 + line), (bits & (0x80 >> dot)) ? fg : bg)
                        << std::hex << c << "h line " << line << " dot " << dot;
                }
                const bool repeated = c >= 0xC0 && c <= 0xDF && (bits & 1) != 0;
                ASSERT_EQ(PixelAt(out, x0 + 8, y0 + line), repeated ? fg : bg)
                    << std::hex << c << "h line " << line << " (9th dot)";
            }
        }
    }
}

TEST_F(TextMachine, DoubleLineRunsUnbrokenAcrossCells) {
    const uint8_t top[] = {0xC9, 0xCD, 0xCD, 0xCB, 0xCD, 0xBB};  // ╔══╦═╗
    for (int i = 0; i < 6; ++i) {
        Put(i, 3, top[i], 0x0F);
    }
    const display::Image& out = Render();
    // ═ in the 8x16 ROM runs on scan lines 5 and 7; at every joint both the
    // 9th dot and the next cell's first dot carry both lines.
    for (int line : {5, 7}) {
        for (int cell = 0; cell < 5; ++cell) {
            for (int x : {9 * cell + 8, 9 * cell + 9}) {
                EXPECT_EQ(PixelAt(out, x, 3 * 16 + line), Colour(0x0F)) << "x " << x << " line " << line;
            }
        }
    }
    // A letter's 9th dot is background, so letters stay apart.
    Put(10, 3, 'M', 0x0F);
    EXPECT_EQ(PixelAt(Render(), 10 * 9 + 8, 3 * 16 + 5), Colour(0x00));
}

TEST_F(TextMachine, CursorCoversItsScanLinesWithinTheCell) {
    struct Case {
        uint8_t start, end, height;
        int first, last;  // -1: no cursor
    };
    // In 16-line cells the BIOS's CGA-style shapes (ending above line 8) are
    // emulated: lower-half shapes keep their distance from the bottom, shapes
    // starting in the upper half are stretched over the cell.
    const Case cases[] = {
        {0x06, 0x07, 16, 14, 15},                            // the BIOS's mode-set underline
        {0x07, 0x07, 16, 15, 15},                            // one line: the cell's last
        {0x07, 0x07, 8, 7, 7},                               // ... and in an 8-line cell
        {0x06, 0x07, 8, 6, 7},    {0x00, 0x07, 16, 0, 15},   // the CGA's full block, stretched
        {0x02, 0x03, 16, 4, 7},   {0x00, 0x0F, 16, 0, 15},   // a VGA shape, drawn as it is
        {0x0B, 0x0C, 16, 11, 12}, {0x20, 0x07, 16, -1, -1},  // bit 5: hidden (2000h also hides)
        {0x20, 0x00, 8, -1, -1},  {0x0E, 0x0D, 16, -1, -1},  // start past end: none on a VGA
        {0x04, 0x1F, 8, 4, 7},                               // end beyond the cell: to its bottom
        {0x0A, 0x0C, 8, -1, -1},                             // start beyond the cell
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "shape " << int{k.start} << "-" << int{k.end} << " in "
                                        << std::dec << int{k.height} << "-line cells");
        m->text.fontHeight = k.height;
        m->text.rows = k.height == 16 ? 25 : 50;
        m->text.cursorStart = k.start;
        m->text.cursorEnd = k.end;
        m->text.cursorColumn = 5;
        m->text.cursorRow = 2;
        Put(5, 2, ' ', 0x4A);
        const display::Image& out = Render(FrameStart(0));
        for (int line = 0; line < k.height; ++line) {
            const bool on = line >= k.first && line <= k.last;
            for (int dot = 0; dot < 9; ++dot) {
                ASSERT_EQ(PixelAt(out, 5 * 9 + dot, 2 * k.height + line), on ? Colour(0x0A) : Colour(0x04))
                    << "line " << line << " dot " << dot;
            }
        }
    }
}

TEST_F(TextMachine, CursorBlinksSixteenFramesOnSixteenOff) {
    m->text.cursorStart = 0x00;
    m->text.cursorEnd = 0x0F;
    m->text.cursorColumn = 0;
    m->text.cursorRow = 0;
    Put(0, 0, ' ', 0x07);
    const auto cursorShown = [&](uint64_t ns) { return PixelAt(Render(ns), 4, 8) == Colour(0x07); };
    EXPECT_TRUE(cursorShown(FrameStart(0)));
    EXPECT_TRUE(cursorShown(FrameStart(16) - 1));
    EXPECT_FALSE(cursorShown(FrameStart(16)));
    EXPECT_FALSE(cursorShown(FrameStart(32) - 1));
    EXPECT_TRUE(cursorShown(FrameStart(32)));
}

TEST_F(TextMachine, BlinkAttributeHidesTheForegroundThirtyTwoFramesInSixtyFour) {
    Put(0, 0, 0xDB, 0x9E);  // blinking yellow on blue
    const auto at = [&](uint64_t ns) { return PixelAt(Render(ns), 3, 3); };
    EXPECT_EQ(at(FrameStart(0)), Colour(0x0E));
    EXPECT_EQ(at(FrameStart(32) - 1), Colour(0x0E));
    EXPECT_EQ(at(FrameStart(32)), Colour(0x01));  // only the background
    EXPECT_EQ(at(FrameStart(64)), Colour(0x0E));
    // With blinking enabled bit 7 is not a bright background.
    Put(1, 0, ' ', 0x9E);
    EXPECT_EQ(PixelAt(Render(0), 12, 3), Colour(0x01));
}

// A display that sleeps through a key wait redraws on the blink phases only
// when they change the picture: the cursor shown, or a blinking cell
// anywhere on the screen, the last row included.
TEST_F(TextMachine, ScreenBlinksOnlyWithACursorOrABlinkingCell) {
    EXPECT_FALSE(display::ScreenBlinks(*m));
    Put(79, 24, 'x', 0x8F);
    EXPECT_TRUE(display::ScreenBlinks(*m));
    Put(79, 24, 'x', 0x0F);
    m->text.cursorStart = 0x0E;
    m->text.cursorEnd = 0x0F;
    EXPECT_TRUE(display::ScreenBlinks(*m));
    m->mode = pc::VideoMode::Graphics320;
    EXPECT_FALSE(display::ScreenBlinks(*m));
}

TEST_F(TextMachine, FiftyRowsFillTheFourHundredScanLines) {
    m->text.rows = 50;
    m->text.fontHeight = 8;
    Put(79, 49, 0xDB, 0x0C);
    const display::Image& out = Render();
    EXPECT_EQ(PixelAt(out, 719 - 1, 399), Colour(0x0C));
    EXPECT_EQ(PixelAt(out, 711, 392), Colour(0x0C));
    EXPECT_EQ(PixelAt(out, 710, 391), Colour(0x00));  // row 48's blank cell
}

// PNG round trip through libpng's reader.
std::vector<uint8_t> ReadPng(const std::string& path, uint32_t& width, uint32_t& height) {
    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_file(&read, path.c_str())) {
        return pixels;
    }
    read.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(read));
    if (!png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) {
        pixels.clear();
    }
    width = read.width;
    height = read.height;
    return pixels;
}

std::string TemporaryPath(const char* name) { return testing::TempDir() + name + std::to_string(getpid()) + ".png"; }

TEST(WritePng, StoresEveryPixelStretchedByWholeFactors) {
    auto image = std::make_unique<display::Image>();
    image->width = 7;
    image->height = 3;
    for (int i = 0; i < 7 * 3 * 3; ++i) {
        image->rgb[i] = static_cast<uint8_t>(i * 37);
    }
    const std::string path = TemporaryPath("render_test_stretch");
    ASSERT_TRUE(recording::WritePng(path.c_str(), *image, 3, 2));
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = ReadPng(path, width, height);
    remove(path.c_str());
    ASSERT_EQ(width, 21u);
    ASSERT_EQ(height, 6u);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(pixels[3 * (y * width + x) + c], image->rgb[3 * ((y / 2) * 7 + x / 3) + c]) << x << "," << y;
            }
        }
    }
}

TEST(WritePng, FailsWithoutLeavingAFileWhenTheFolderIsMissing) {
    auto image = std::make_unique<display::Image>();
    image->width = 320;
    image->height = 200;
    const std::string path = testing::TempDir() + "no-such-folder/screen.png";
    EXPECT_FALSE(recording::WritePng(path.c_str(), *image));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// Every refusal is one line in the form every result's failure takes:
// "PROGRAM: LABEL: PATH: REASON", the label left out when there is none,
// and no file is left at the path.
TEST(WritePng, SaysEachFailureInTheOneForm) {
    const std::string folder = testing::TempDir();
    const std::string program = program_invocation_short_name;
    struct Case {
        const char* what;
        uint16_t width, height;
        uint8_t scaleX;
        std::string path;
        const char* label;
        std::string said;
    };
    const Case cases[] = {
        {"a folder that is not there", 320, 200, 1, folder + "no-such-folder/screen.png", "--shot",
         program + ": --shot: " + folder + "no-such-folder/screen.png: No such file or directory\n"},
        {"no picture", 0, 0, 1, TemporaryPath("render_test_empty"), nullptr,
         program + ": " + TemporaryPath("render_test_empty") + ": no picture to write (0x0, stretch 1x1)\n"},
        {"a stretch past the encoder's limit", 720, 400, 12, TemporaryPath("render_test_wide"), "--shot",
         program + ": --shot: " + TemporaryPath("render_test_wide") + ": cannot write a 720x400 picture as 8640x400\n"},
    };
    auto image = std::make_unique<display::Image>();
    for (const Case& c : cases) {
        image->width = c.width;
        image->height = c.height;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(recording::WritePng(c.path.c_str(), *image, c.scaleX, 1, c.label)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
        EXPECT_NE(access(c.path.c_str(), F_OK), 0) << c.what;
    }
}

TEST(AspectFactors, StretchTheScreensToFourByThree) {
    uint8_t sx = 0, sy = 0;
    display::AspectFactors(320, 200, sx, sy);
    EXPECT_EQ(320 * sx * 3, 200 * sy * 4);  // exact
    display::AspectFactors(720, 400, sx, sy);
    EXPECT_NEAR(720.0 * sx / (400.0 * sy), 4.0 / 3.0, 4.0 / 3.0 * 0.013);
}

}  // namespace
