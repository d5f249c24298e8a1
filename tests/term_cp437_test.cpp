// Code page 437 as Unicode for the terminal player: the whole printable
// range against the C library's own IBM437 converter, the font's pictures
// in the control range, the box-drawing and block characters the credits
// screen is made of, the way back for typed characters, and UTF-8 output.
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

#include "hosts/terminal/cp437.h"

namespace {

// glibc's IBM437 converter: an independent table for 20h-7Eh and 80h-FFh
// (it maps the rest to the controls themselves, not to the font's pictures).
class Iconv437 {
public:
    Iconv437() : handle_(iconv_open("UTF-32LE", "IBM437")) {}
    ~Iconv437() {
        if (ok()) iconv_close(handle_);
    }
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    uint32_t Convert(uint8_t byte) {
        char in[1] = {static_cast<char>(byte)};
        unsigned char out[4] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = 4;
        if (iconv(handle_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return 0xFFFFFFFF;
        return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    }

private:
    iconv_t handle_;
};

TEST(TermCp437, PrintableRangeMatchesTheCLibrarysIbm437) {
    Iconv437 reference;
    if (!reference.ok()) GTEST_SKIP() << "no IBM437 converter in this C library";
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F) continue;
        EXPECT_EQ(term::kCp437ToUnicode[byte], reference.Convert(static_cast<uint8_t>(byte)))
            << "byte " << std::hex << byte;
    }
}

TEST(TermCp437, ControlRangeIsTheFontsPictures) {
    struct Case {
        uint8_t byte;
        uint16_t codePoint;
    };
    const Case cases[] = {
        {0x00, 0x0020},  // drawn blank
        {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x06, 0x2660}, {0x07, 0x2022}, {0x0D, 0x266A},
        {0x10, 0x25BA}, {0x11, 0x25C4}, {0x14, 0x00B6}, {0x15, 0x00A7}, {0x18, 0x2191}, {0x1A, 0x2192},
        {0x1B, 0x2190}, {0x1E, 0x25B2}, {0x1F, 0x25BC}, {0x7F, 0x2302},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term::kCp437ToUnicode[c.byte], c.codePoint) << "byte " << std::hex << int{c.byte};
    }
}

TEST(TermCp437, BoxDrawingBlocksAndLetters) {
    struct Case {
        uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"}, {0xBA, "║"}, {0xC8, "╚"}, {0xBC, "╝"}, {0xCE, "╬"},
        {0xDA, "┌"}, {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xC0, "└"}, {0xD9, "┘"}, {0xC5, "┼"},
        {0xD5, "╒"}, {0xB7, "╖"}, {0xB0, "░"}, {0xB1, "▒"}, {0xB2, "▓"}, {0xDB, "█"}, {0xDC, "▄"},
        {0xDD, "▌"}, {0xDE, "▐"}, {0xDF, "▀"}, {0xFE, "■"}, {'A', "A"},  {'z', "z"},  {'~', "~"},
        {0x82, "é"}, {0x9A, "Ü"}, {0xA4, "ñ"}, {0xE1, "ß"}, {0xE0, "α"}, {0xE3, "π"}, {0xFB, "√"},
    };
    for (const Case& c : cases) {
        char utf8[4];
        const uint8_t length = term::EncodeUtf8(term::kCp437ToUnicode[c.byte], utf8);
        EXPECT_EQ(std::string(utf8, length), c.utf8) << "byte " << std::hex << int{c.byte};
    }
}

TEST(TermCp437, EveryByteTheTerminalCanTypeComesBack) {
    // The glyphs of 01h-FFh are all different, so typing one gives its byte.
    std::set<uint16_t> seen;
    for (int byte = 0x01; byte < 0x100; ++byte) {
        EXPECT_TRUE(seen.insert(term::kCp437ToUnicode[byte]).second) << "byte " << std::hex << byte << " repeats";
    }
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F) continue;  // typed as Backspace, never as the house
        uint8_t back = 0;
        ASSERT_TRUE(term::UnicodeToCp437(term::kCp437ToUnicode[byte], back)) << std::hex << byte;
        EXPECT_EQ(back, byte);
    }
    uint8_t byte;
    EXPECT_FALSE(term::UnicodeToCp437(0x20AC, byte));  // the euro sign came after this code page
    EXPECT_FALSE(term::UnicodeToCp437(0x0007, byte));  // controls are keys, not characters
    EXPECT_FALSE(term::UnicodeToCp437(0x1F600, byte));
}

TEST(TermCp437, Utf8AtEveryLengthBoundary) {
    struct Case {
        uint32_t codePoint;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, "\x41"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x2580, "\xE2\x96\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},    // a surrogate is no character
        {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode
    };
    for (const Case& c : cases) {
        char utf8[4];
        const uint8_t length = term::EncodeUtf8(c.codePoint, utf8);
        EXPECT_EQ(std::string(utf8, length), c.utf8) << "U+" << std::hex << c.codePoint;
    }
}

}  // namespace
