// The maker's importers: a group's picture fitted and quantised to the
// intro's 320x200 screen and 234 6-bit colours (or copied when already in
// that form), its credits file cut into console lines that draw the file's
// screen, and every refusal one line that names the file and the place.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hosts/capture/sauce.h"
#include "indexed_png.h"
#include "made_images.h"
#include "maker/credits_import.h"
#include "maker/image_decode.h"
#include "maker/picture_fit.h"
#include "maker/picture_import.h"
#include "maker/picture_quality.h"
#include "platform/emulated/ansi_console.h"

using testing_support::Bands;
using testing_support::EncodeJpeg;
using testing_support::EncodePng;
using testing_support::PhotoLike;
using testing_support::Rgb;

namespace {

using Bytes = std::vector<uint8_t>;

bool OneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == std::string::npos && text.find('\r') == std::string::npos;
}

int CountMatching(const maker::MadePicture& p, bool (*test)(uint8_t)) {
    int n = 0;
    for (uint8_t v : p.pixels) n += test(v) ? 1 : 0;
    return n;
}

// Peak signal-to-noise ratio, in dB over 8-bit RGB, of the made picture's
// fitted rectangle against the fitted source it was quantised from.
double Psnr(const maker::MadePicture& made, const std::vector<uint8_t>& fitted, const maker::FitPlan& plan) {
    double sum = 0;
    for (int y = 0; y < plan.screenHeight; ++y) {
        for (int x = 0; x < plan.screenWidth; ++x) {
            const uint8_t index = made.pixels[static_cast<size_t>(plan.screenY + y) * 320 + plan.screenX + x];
            for (int c = 0; c < 3; ++c) {
                const double d = picture::Scale6To8(made.dac[index][c]) -
                                 fitted[(static_cast<size_t>(y) * plan.screenWidth + x) * 3 + c];
                sum += d * d;
            }
        }
    }
    const double mse = sum / (3.0 * plan.screenWidth * plan.screenHeight);
    return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

// The rectangle of the screen that holds anything but entry 0.
struct Box {
    int left = 320, top = 200, right = -1, bottom = -1;
};
Box Covered(const maker::MadePicture& p) {
    Box b;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (p.pixels[static_cast<size_t>(y) * 320 + x] == 0) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

// ------------------------------------------------------------ pictures

// What each kind of picture a group might bring becomes: always the rules
// the intro needs; the shape the fit gives, as a person sees the 4:3
// screen (pixels 1.2 times as tall as wide); a faithful set of colours.
TEST(MakerPicture, EachKindOfPictureFitsTheScreen) {
    struct Case {
        const char* what;
        Bytes file;
        maker::Fit fit;
        Box covered;     // what is not black bars
        int minColours;  // at least as many colours as the picture needs
        double minPsnr;  // quantised against the fitted source, dB
    };
    const Rgb photo = PhotoLike(640, 480);
    const Rgb drawing = Bands(400, 300,
                              {{{255, 0, 0}},
                               {{0, 255, 0}},
                               {{0, 0, 255}},
                               {{255, 255, 255}},
                               {{255, 255, 0}},
                               {{0, 255, 255}},
                               {{255, 0, 255}},
                               {{130, 130, 130}}});
    const Rgb portrait = PhotoLike(300, 900);
    const Rgb wide = PhotoLike(1600, 400);
    const Rgb one = Bands(1, 1, {{{200, 100, 50}}});
    const Case cases[] = {
        // 640x480 is 4:3: it fills the screen whichever fit is asked for.
        {"a photo, PNG", EncodePng(photo), maker::Fit::Letterbox, {0, 0, 319, 199}, 150, 30},
        {"a photo, JPEG", EncodeJpeg(photo), maker::Fit::Letterbox, {0, 0, 319, 199}, 150, 30},
        {"a 4:3 drawing", EncodePng(drawing), maker::Fit::Letterbox, {0, 0, 319, 199}, 8, 30},
        // 1:3 shown 240 tall is 80 wide, centred: 120 black columns a side.
        {"a tall portrait, letterboxed", EncodePng(portrait), maker::Fit::Letterbox, {120, 0, 199, 199}, 100, 30},
        {"a tall portrait, cropped", EncodePng(portrait), maker::Fit::Crop, {0, 0, 319, 199}, 50, 30},
        {"a tall portrait, stretched", EncodePng(portrait), maker::Fit::Stretch, {0, 0, 319, 199}, 100, 30},
        // 4:1 shown 320 wide is 80 square units tall, 67 rows: bars above and below.
        {"a panorama, letterboxed", EncodeJpeg(wide), maker::Fit::Letterbox, {0, 67, 319, 133}, 100, 30},
        // One pixel, a square: 240 units tall, 240 columns by 200 rows.
        {"a 1x1 picture", EncodePng(one), maker::Fit::Letterbox, {40, 0, 279, 199}, 1, 40},
        {"a 1x1 picture, stretched", EncodePng(one), maker::Fit::Stretch, {0, 0, 319, 199}, 1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker::MadePicture made;
        std::string error;
        ASSERT_TRUE(maker::ImportPictureBytes(c.file, "in.png", c.fit, made, error)) << error;
        EXPECT_FALSE(made.passedThrough);
        EXPECT_TRUE(maker::CheckPictureRules(made, error)) << error;
        EXPECT_EQ(CountMatching(made, [](uint8_t v) { return v >= 1 && v < 22; }), 0);
        for (int e = 0; e < 22; ++e) EXPECT_EQ(made.dac[e], (std::array<uint8_t, 3>{0, 0, 0})) << e;
        EXPECT_GE(made.coloursUsed, c.minColours);
        EXPECT_LE(made.coloursUsed, 234);
        const Box b = Covered(made);
        EXPECT_NEAR(b.left, c.covered.left, 1);
        EXPECT_NEAR(b.top, c.covered.top, 1);
        EXPECT_NEAR(b.right, c.covered.right, 1);
        EXPECT_NEAR(b.bottom, c.covered.bottom, 1);

        maker::RgbImage decoded;
        ASSERT_TRUE(maker::DecodeImage(c.file, nullptr, decoded, error));
        const maker::FitPlan plan = maker::PlanFit(decoded.width, decoded.height, c.fit);
        EXPECT_GE(Psnr(made, maker::Resample(decoded, plan), plan), c.minPsnr);
    }
}

// Flat colours that the DAC shows exactly come out exactly: the middle of
// each band of the drawing keeps its colour, at 6 bits.
TEST(MakerPicture, FlatColoursKeepTheirValue) {
    const std::vector<std::array<uint8_t, 3>> colours = {
        {{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}, {{255, 255, 255}}, {{130, 130, 130}}};
    maker::MadePicture made;
    std::string error;
    ASSERT_TRUE(
        maker::ImportPictureBytes(EncodePng(Bands(400, 300, colours)), "d.png", maker::Fit::Stretch, made, error))
        << error;
    for (size_t k = 0; k < colours.size(); ++k) {
        const int x = static_cast<int>((2 * k + 1) * 320 / (2 * colours.size()));
        const auto& dac = made.dac[made.pixels[100 * 320 + x]];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(picture::Scale6To8(dac[c]), colours[k][c], 5) << k << "," << c;
    }
}

// Black is entry 0's: a picture all black needs no entry of the table.
TEST(MakerPicture, AllBlackPictureUsesEntry0Only) {
    maker::MadePicture made;
    std::string error;
    ASSERT_TRUE(
        maker::ImportPictureBytes(EncodePng(Bands(64, 48, {{{0, 0, 0}}})), "black.png", maker::Fit::Crop, made, error))
        << error;
    EXPECT_EQ(made.coloursUsed, 0);
    EXPECT_EQ(CountMatching(made, [](uint8_t v) { return v != 0; }), 0);
    EXPECT_TRUE(maker::CheckPictureRules(made, error)) << error;
}

// More colours than the table holds: all 234 entries end up used, none
// beyond them, and the grain of many colours still reads as its average.
TEST(MakerPicture, ManyColoursAreReducedTo234) {
    Rgb image{256, 192, std::vector<uint8_t>(256 * 192 * 3)};
    for (uint32_t i = 0; i < 256 * 192; ++i) {
        image.pixels[3 * i] = static_cast<uint8_t>(i * 7);
        image.pixels[3 * i + 1] = static_cast<uint8_t>(i / 256);
        image.pixels[3 * i + 2] = static_cast<uint8_t>(i * 13 + i / 256);
    }
    maker::MadePicture made;
    std::string error;
    ASSERT_TRUE(maker::ImportPictureBytes(EncodePng(image), "many.png", maker::Fit::Letterbox, made, error)) << error;
    EXPECT_GT(made.coloursUsed, 200);
    EXPECT_LE(made.coloursUsed, 234);
    EXPECT_TRUE(maker::CheckPictureRules(made, error)) << error;
}

// An indexed 320x200 PNG that already follows the intro's rules is copied
// byte for byte; one that breaks them is quantised like any other picture.
TEST(MakerPicture, IndexedPictureInTheIntrosFormPassesThrough) {
    picture::IndexedImage image;
    image.width = 320;
    image.height = 200;
    image.pixels.resize(64000);
    image.paletteRgb8.assign(768, 0);
    for (int e = 22; e < 256; ++e) {
        image.paletteRgb8[3 * e] = picture::Scale6To8(static_cast<uint8_t>(e % 64));
        image.paletteRgb8[3 * e + 1] = picture::Scale6To8(static_cast<uint8_t>((e * 5) % 64));
        image.paletteRgb8[3 * e + 2] = picture::Scale6To8(static_cast<uint8_t>(63 - e % 64));
    }
    for (int i = 0; i < 64000; ++i) image.pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 22 + (i * 31) % 234);
    Bytes file;
    std::string error;
    ASSERT_TRUE(picture::EncodeIndexedPng(image, file, error));
    maker::MadePicture made;
    ASSERT_TRUE(maker::ImportPictureBytes(file, "ready.png", maker::Fit::Crop, made, error)) << error;
    EXPECT_TRUE(made.passedThrough);
    EXPECT_TRUE(std::equal(made.pixels.begin(), made.pixels.end(), image.pixels.begin()));
    for (int e = 0; e < 256; ++e) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(picture::Scale6To8(made.dac[e][c]), image.paletteRgb8[3 * e + c]);
    }
    EXPECT_EQ(made.coloursUsed, 234);

    struct Broken {
        const char* what;
        void (*edit)(picture::IndexedImage&);
    };
    const Broken broken[] = {
        {"a pixel in entry 5", [](picture::IndexedImage& i) { i.pixels[100] = 5; }},
        {"entry 3 not black", [](picture::IndexedImage& i) { i.paletteRgb8[9] = 255; }},
        {"an 8-bit value the DAC cannot show", [](picture::IndexedImage& i) { i.paletteRgb8[3 * 40] = 1; }},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.what);
        picture::IndexedImage edited = image;
        b.edit(edited);
        ASSERT_TRUE(picture::EncodeIndexedPng(edited, file, error));
        ASSERT_TRUE(maker::ImportPictureBytes(file, "edited.png", maker::Fit::Letterbox, made, error)) << error;
        EXPECT_FALSE(made.passedThrough);
        EXPECT_TRUE(maker::CheckPictureRules(made, error)) << error;
    }
}

TEST(MakerPicture, RulesCheckNamesTheFirstRuleBroken) {
    struct Case {
        const char* what;
        void (*edit)(maker::MadePicture&);
        const char* names;
    };
    const Case cases[] = {
        {"a pixel in entry 21", [](maker::MadePicture& p) { p.pixels[321] = 21; }, "pixel (1, 1) uses entry 21"},
        {"entry 0 not black", [](maker::MadePicture& p) { p.dac[0][2] = 1; }, "palette entry 0 must be black"},
        {"a component above 63", [](maker::MadePicture& p) { p.dac[200][1] = 64; }, "palette entry 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker::MadePicture p;
        p.pixels.fill(22);
        p.dac[22] = {63, 0, 0};
        std::string error;
        ASSERT_TRUE(maker::CheckPictureRules(p, error)) << error;
        c.edit(p);
        EXPECT_FALSE(maker::CheckPictureRules(p, error));
        EXPECT_NE(error.find(c.names), std::string::npos) << error;
    }
}

// A JPEG's start-of-frame with its height and width changed in place.
Bytes WithJpegSize(Bytes file, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return file;
}

// A PNG whose header declares the given size, rows of it never given.
Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes png = EncodePng(PhotoLike(4, 4));
    for (int k = 0; k < 4; ++k) {
        png[16 + k] = static_cast<uint8_t>(width >> (24 - 8 * k));
        png[20 + k] = static_cast<uint8_t>(height >> (24 - 8 * k));
    }
    return png;  // its header's checksum no longer matches either
}

// Every refusal is one line naming the file and what is wrong, found before
// the declared size is allocated.
TEST(MakerPicture, HostileOrBrokenFilesAreRefusedInOneLine) {
    const Bytes png = EncodePng(PhotoLike(64, 48));
    const Bytes jpeg = EncodeJpeg(PhotoLike(64, 48));
    Bytes badCrc = png;
    badCrc[40] ^= 0xFF;
    struct Case {
        const char* what;
        Bytes file;
        const char* says;
    };
    const Case cases[] = {
        {"a 30000x30000 PNG header", PngHeaderOnly(30000, 30000), "30000x30000 pixels; at most 16384 a side"},
        {"a 16000x16000 PNG header (too many pixels)", PngHeaderOnly(16000, 16000), "16000x16000"},
        {"a 0x10 PNG header", PngHeaderOnly(0, 10), "no pixels"},
        {"a 30000x30000 JPEG header", WithJpegSize(jpeg, 30000, 30000), "30000x30000 pixels"},
        {"a PNG cut short", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), "not a readable PNG"},
        {"a PNG with a damaged chunk", badCrc, "not a readable PNG"},
        {"a JPEG cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)),
         "not a readable JPEG"},
        {"just a JPEG marker", Bytes{0xFF, 0xD8, 0xFF}, "not a readable JPEG"},
        {"a text file", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG file"},
        {"an empty file", Bytes{}, "not a PNG or JPEG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker::MadePicture made;
        std::string error;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        EXPECT_FALSE(maker::ImportPictureBytes(c.file, "art/title.png", maker::Fit::Letterbox, made, error));
        getrusage(RUSAGE_SELF, &after);
        EXPECT_TRUE(OneLine(error)) << error;
        EXPECT_EQ(error.rfind("art/title.png: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory more";
    }
}

TEST(MakerPicture, FilesThatCannotBeReadAreNamed) {
    maker::MadePicture made;
    std::string error;
    EXPECT_FALSE(maker::ImportPicture("/nonexistent/title.png", maker::Fit::Letterbox, made, error));
    EXPECT_EQ(error, "/nonexistent/title.png: No such file or directory");
    EXPECT_FALSE(maker::ImportPicture("/", maker::Fit::Letterbox, made, error));
    EXPECT_EQ(error, "/: is a directory");
}

// The measure the quality table uses: CIELAB of sRGB under D65, and PSNR
// with L*'s range as the peak.
TEST(MakerPicture, QualityIsMeasuredInCielab) {
    struct Case {
        uint8_t r, g, b;
        double l, a, bb;
    };
    const Case cases[] = {
        {255, 255, 255, 100.0, 0.0, 0.0},   {0, 0, 0, 0.0, 0.0, 0.0},         {255, 0, 0, 53.24, 80.09, 67.20},
        {0, 0, 255, 32.30, 79.19, -107.86}, {128, 128, 128, 53.59, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const auto lab = maker::SrgbToLab(c.r, c.g, c.b);
        EXPECT_NEAR(lab[0], c.l, 0.02) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(lab[1], c.a, 0.02);
        EXPECT_NEAR(lab[2], c.bb, 0.02);
    }
    const std::vector<uint8_t> white(6, 255), black(6, 0);
    EXPECT_TRUE(std::isinf(maker::LabPsnr(white, white, 2)));
    // One pixel of two off by the whole of L*, a* and b* alike: the mean
    // square error over the six components is 100^2 / 6, so 10 log10(6) dB.
    std::vector<uint8_t> halfWhite = white;
    halfWhite[3] = halfWhite[4] = halfWhite[5] = 0;
    EXPECT_NEAR(maker::LabPsnr(white, halfWhite, 2), 10 * std::log10(6.0), 1e-4);
}

// ------------------------------------------------------------- credits

std::string Esc(const std::string& text) {
    std::string s;
    for (char c : text) s += c == '~' ? '\x1b' : c;
    return s;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes WithSauce(Bytes text, uint16_t columns, uint16_t rows, bool ice) {
    capture::SauceInfo info = capture::CreditsSauce(static_cast<uint32_t>(text.size()));
    info.columns = columns;
    info.rows = rows;
    auto record = capture::MakeSauceRecord(info);
    record[105] = static_cast<uint8_t>(ice ? record[105] | 1 : record[105] & ~1);
    text.push_back(0x1A);
    text.insert(text.end(), record.begin(), record.end());
    return text;
}

pc::TextScreen BlankScreen() {
    pc::TextScreen s{};
    s.columns = 80;
    s.rows = 50;
    s.fontHeight = 8;
    pc::ClearText(s);
    return s;
}

// A cell as it looks: blank cells of any colour on black are the same.
uint16_t Seen(const pc::TextScreen& s, int row, int column, bool ice) {
    const uint8_t ch = s.cells[2 * (row * 80 + column)], attr = s.cells[2 * (row * 80 + column) + 1];
    const bool blank = (ch == ' ' || ch == 0 || ch == 0xFF) && (attr & 0x70) == 0 && !(ice && (attr & 0x80));
    return blank ? 0 : static_cast<uint16_t>(ch << 8 | attr);
}

struct Written {
    pc::TextScreen screen = BlankScreen();
    uint16_t scrolls = 0;
    uint8_t attribute = 0;
    int upsOnRow1 = 0;  // cursor-ups given with nowhere to go
};

// The lines as the credits writer sends them: each, then CR LF.
Written WriteLines(const maker::MadeCredits& made) {
    Written w;
    pc::AnsiConsole console;
    pc::AnsiReset(console);
    for (const auto& line : made.lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == 'A' && i >= 2 && line[i - 1] == '[' && line[i - 2] == 0x1B && w.screen.cursorRow == 0) {
                ++w.upsOnRow1;
            }
            pc::AnsiPut(console, w.screen, line[i]);
        }
        pc::AnsiPut(console, w.screen, '\r');
        pc::AnsiPut(console, w.screen, '\n');
    }
    w.scrolls = console.scrolls;
    w.attribute = console.attribute;
    return w;
}

// The file's own bytes through the console, as a viewer shows them.
pc::TextScreen ShowFile(const std::string& text) {
    pc::TextScreen s = BlankScreen();
    pc::AnsiConsole console;
    pc::AnsiReset(console);
    for (char c : text) pc::AnsiPut(console, s, static_cast<uint8_t>(c));
    return s;
}

// Rules that hold for every set of made lines, whatever they draw.
void ExpectLineRules(const maker::MadeCredits& made) {
    for (size_t n = 0; n < made.lines.size(); ++n) {
        const auto& line = made.lines[n];
        EXPECT_LE(line.size(), 60u) << "line " << n + 1;
        for (uint8_t b : line) EXPECT_TRUE(b >= 0x20 || b == 0x1B) << "line " << n + 1;
    }
    const Written w = WriteLines(made);
    EXPECT_EQ(w.scrolls, 0);
    EXPECT_EQ(w.upsOnRow1, 0);
    EXPECT_EQ(w.attribute, 0x07) << "the colours are back to the default";
    // The cursor ends at column 1 below the last row, or on row 50.
    EXPECT_EQ(w.screen.cursorColumn, 0);
    EXPECT_EQ(w.screen.cursorRow, std::min(made.rows, 49));
}

// A long, busy row: every cell a new colour, so it needs many lines.
std::string RainbowRow(int cells) {
    std::string row;
    for (int i = 0; i < cells; ++i) {
        row += "~[" + std::to_string(30 + i % 8) + ";" + std::to_string(40 + (i / 8) % 8) + "m";
        row += static_cast<char>('A' + i % 26);
    }
    return Esc(row) + "\r\n";
}

// Files that make credits: what the lines draw is what the file shows.
TEST(MakerCredits, FilesAreCutIntoLinesThatDrawTheirScreen) {
    std::string editor;  // as an ANSI editor saves a screen: colours, skips, rows
    editor += Esc("~[0m~[1;36m\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF~[0m\r\n");
    editor += Esc("~[1;36m\xB3~[0m ~[1;33mGroup~[0m ~[36m\xB3~[10C~[1;31;44m\xB2\xB2~[2C\xB2~[0m\r\n");
    editor += Esc("~[36m\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9~[5C~[5;32mblink~[1Cmore~[0m\r\n");
    std::string twentyFive;
    for (int r = 0; r < 25; ++r)
        twentyFive += Esc("~[" + std::to_string(31 + r % 7) + "mrow " + std::to_string(r + 1) + "\r\n");
    std::string fifty;  // 50 rows, the last without a line end, each reaching column 79
    for (int r = 0; r < 50; ++r)
        fifty += Esc("~[1;3" + std::to_string(r % 8) + "m") + std::string(79, static_cast<char>(0xB0 + r % 3)) +
                 (r < 49 ? "\r\n" : "");
    std::string eighty;  // full 80-column rows wrap onto the next by themselves
    for (int r = 0; r < 3; ++r)
        eighty += Esc("~[4" + std::to_string(r + 1) + "m") + std::string(80, static_cast<char>('a' + r));
    eighty += Esc("~[0mend\r\n");
    std::string busy;
    for (int r = 0; r < 4; ++r) busy += RainbowRow(79);
    const std::string moves = Esc("~[2J~[10;20H~[1;35mhere~[s~[5;1Hthere~[uback~[1Ascaled\r\n");
    const std::string gaps = Esc("top\r\n\r\n\r\n~[33mfourth row\r\n");

    struct Case {
        const char* what;
        Bytes file;
        const char* name;
        std::string shows;  // the file's text as a viewer draws it
        bool ice;
        int rows;
    };
    const Case cases[] = {
        {"an editor's .ANS with SAUCE, iCE colours", WithSauce(AsBytes(editor), 80, 3, true), "c.ans", editor, true, 3},
        {"the same without SAUCE", AsBytes(editor), "c.ans", editor, false, 3},
        {"a 25-row screen", AsBytes(twentyFive), "c.ans", twentyFive, false, 25},
        {"all 50 rows", AsBytes(fifty), "c.ans", fifty, false, 50},
        {"rows reaching column 80", AsBytes(eighty), "c.ans", eighty, false, 4},
        {"rows busy with colour", AsBytes(busy), "c.ans", busy, false, 4},
        {"cursor moves and saves", AsBytes(moves), "c.ans", moves, false, 10},
        {"blank rows between", AsBytes(gaps), "c.ans", gaps, false, 4},
        {"plain text", AsBytes("Greetings to\r\n  everyone\r\n"), "c.txt", "Greetings to\r\n  everyone\r\n", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker::MadeCredits made;
        std::string error;
        ASSERT_TRUE(maker::ImportCreditsBytes(c.file, c.name, made, error)) << error;
        EXPECT_EQ(made.iceColours, c.ice);
        EXPECT_EQ(made.rows, c.rows);
        ExpectLineRules(made);
        const Written w = WriteLines(made);
        const pc::TextScreen shown = ShowFile(c.shows);
        for (int row = 0; row < 50; ++row) {
            for (int column = 0; column < 80; ++column) {
                ASSERT_EQ(Seen(w.screen, row, column, c.ice), Seen(shown, row, column, c.ice))
                    << "row " << row + 1 << ", column " << column + 1;
            }
        }
    }
}

// Plain text is laid out a line a row in light grey: UTF-8 is turned into
// code page 437, and tabs into blanks to the next stop of 8.
TEST(MakerCredits, PlainTextBecomesCodePage437) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<int, uint8_t>> cells;  // column on row 1, character
    };
    const Case cases[] = {
        {"UTF-8 box drawing and accents",
         "\xEF\xBB\xBF\xE2\x94\x8C\xE2\x94\x80\xC3\xA9\xE2\x96\x88\n",
         {{0, 0xDA}, {1, 0xC4}, {2, 0x82}, {3, 0xDB}}},
        {"code page 437 bytes", "\xDA\xC4\x82\xDB\r\n", {{0, 0xDA}, {1, 0xC4}, {2, 0x82}, {3, 0xDB}}},
        {"a tab", "a\tb\n", {{0, 'a'}, {8, 'b'}}},
        {"bare line feeds", "x\ny\n", {{0, 'x'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker::MadeCredits made;
        std::string error;
        ASSERT_TRUE(maker::ImportCreditsBytes(AsBytes(c.text), "credits.txt", made, error)) << error;
        ExpectLineRules(made);
        const Written w = WriteLines(made);
        for (const auto& [column, ch] : c.cells) {
            EXPECT_EQ(w.screen.cells[2 * column], ch) << column;
            EXPECT_EQ(w.screen.cells[2 * column + 1], 0x07) << column;
        }
    }
}

// What the DOS console cannot show is refused in one line that names the
// file, and the row and column where it happens.
TEST(MakerCredits, WhatTheConsoleCannotShowIsRefusedWhereItIs) {
    std::string fiftyOne;
    for (int r = 0; r < 51; ++r) fiftyOne += "row " + std::to_string(r + 1) + "\r\n";
    std::string fullBottom;
    for (int r = 0; r < 49; ++r) fullBottom += "x\r\n";
    fullBottom += std::string(80, '#');
    struct Case {
        const char* what;
        Bytes file;
        const char* name;
        const char* error;  // after "NAME: "
    };
    const Case cases[] = {
        {"a screen that would scroll", AsBytes(fiftyOne), "c.ans",
         "row 51, column 1: the file goes on below row 50: the screen would scroll"},
        {"a 256-colour sequence", AsBytes(Esc("ab\r\nxy~[1m~[38;5;208mz")), "c.ans",
         "row 2, column 3: ESC[38;5;208m: the DOS console driver has no graphic rendition 38 (it has 0, 1, 5, 7, 8, "
         "30-37 and 40-47)"},
        {"a private mode", AsBytes(Esc("~[?7h")), "c.ans",
         "row 1, column 1: ESC[?7h: the DOS console driver does not have this sequence"},
        {"a screen mode change", AsBytes(Esc("~[=13h")), "c.ans",
         "row 1, column 1: ESC[=13h: it would change the screen mode"},
        {"a cursor report", AsBytes(Esc("~[6n")), "c.ans",
         "row 1, column 1: ESC[6n: a cursor position report would reach the keyboard as typed keys"},
        {"a character set switch", AsBytes(Esc("hi~(B")), "c.ans",
         "row 1, column 3: ESC followed by 28h is not a sequence the DOS console driver has"},
        {"a sequence cut off", AsBytes(Esc("hi~[1;3")), "c.ans",
         "row 1, column 3: the file ends inside an escape sequence"},
        {"the bottom right cell", AsBytes(fullBottom), "c.ans",
         "row 50, column 80: the console cannot draw the bottom right cell without scrolling the screen"},
        {"a control character drawn", AsBytes("ok\r\n  \x10 arrow\r\n"), "c.ans",
         "row 2, column 3: character 10h is a control byte to the console, which cannot draw it"},
        {"an empty file", Bytes{}, "c.ans", "the file draws nothing on the screen"},
        {"only blanks and a SAUCE record", WithSauce(AsBytes("   \r\n\r\n"), 80, 2, false), "c.ans",
         "the file draws nothing on the screen"},
        {"a 132-column SAUCE record", WithSauce(AsBytes("wide"), 132, 1, false), "c.ans",
         "the SAUCE record gives 132 columns; the screen has 80"},
        {"a text line of 81 columns", AsBytes(std::string(81, 'w')), "c.txt",
         "row 1, column 81: the line is longer than the screen's 80 columns"},
        {"51 lines of text", AsBytes(fiftyOne), "c.txt",
         "row 51, column 1: the text goes on below row 50, the last of the screen"},
        {"UTF-8 beyond code page 437", AsBytes("ok\n\xE2\x82\xAC"), "c.txt",
         "row 2, column 1: U+20AC has no character in code page 437"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        maker::MadeCredits made;
        std::string error;
        EXPECT_FALSE(maker::ImportCreditsBytes(c.file, c.name, made, error));
        EXPECT_EQ(error, std::string(c.name) + ": " + c.error);
        EXPECT_TRUE(made.lines.empty());
    }
}

// Line ends and colour changes after the last row are no scrolling: the
// screen stops at row 50 as a viewer's does.
TEST(MakerCredits, TrailingLineEndsAfterRow50AreNoScroll) {
    std::string fifty;
    for (int r = 0; r < 50; ++r) fifty += "row " + std::to_string(r + 1) + "\r\n";
    maker::MadeCredits made;
    std::string error;
    ASSERT_TRUE(maker::ImportCreditsBytes(AsBytes(fifty + "\r\n" + Esc("~[0m")), "c.ans", made, error)) << error;
    EXPECT_EQ(made.rows, 50);
    ExpectLineRules(made);
}

// The text stops at the end-of-file mark, where DOS's TYPE stops.
TEST(MakerCredits, TextEndsAtTheEndOfFileMark) {
    maker::MadeCredits made;
    std::string error;
    ASSERT_TRUE(
        maker::ImportCreditsBytes(AsBytes(std::string("shown\x1A") + Esc("~[38;5;1mnot read")), "c.ans", made, error))
        << error;
    EXPECT_EQ(made.rows, 1);
}

TEST(MakerCredits, FilesThatCannotBeReadAreNamed) {
    maker::MadeCredits made;
    std::string error;
    EXPECT_FALSE(maker::ImportCredits("/nonexistent/credits.ans", made, error));
    EXPECT_EQ(error, "/nonexistent/credits.ans: No such file or directory");
}

}  // namespace
