// The ROM fonts: blanks, the block characters' exact shapes, and that every
// box-drawing character meets its neighbours on each edge it connects with
// a line of the right kind (single or double), in both the 8x16 and 8x8 font.
#include <gtest/gtest.h>

#include <bitset>

#include "platform/emulated/rom_fonts.h"

namespace {

struct Font {
    const char* name;
    const uint8_t* glyphs;
    int height;
    uint8_t Row(int character, int line) const { return glyphs[character * height + line]; }
};

const Font kFonts[] = {{"8x16", pc::kFont8x16, 16}, {"8x8", pc::kFont8x8, 8}};

TEST(RomFonts, BlankCharactersHaveNoDots) {
    for (const Font& font : kFonts) {
        for (int character : {0x00, 0x20, 0xFF}) {
            for (int line = 0; line < font.height; ++line) {
                EXPECT_EQ(font.Row(character, line), 0) << font.name << " " << std::hex << character;
            }
        }
    }
}

TEST(RomFonts, BlocksFillTheirPartOfTheCell) {
    for (const Font& font : kFonts) {
        // The upper and lower halves split the cell between them at one scan
        // line near the middle (the VGA's 8x16 ROM gives the lower one the
        // odd line: 7 lines above, 9 below).
        int firstLower = -1;
        for (int line = 0; line < font.height; ++line) {
            SCOPED_TRACE(testing::Message() << font.name << " line " << line);
            EXPECT_EQ(font.Row(0xDB, line), 0xFF);  // full block
            EXPECT_EQ(font.Row(0xDD, line), 0xF0);  // left half
            EXPECT_EQ(font.Row(0xDE, line), 0x0F);  // right half
            const uint8_t lower = font.Row(0xDC, line);
            const uint8_t upper = font.Row(0xDF, line);
            EXPECT_EQ(lower ^ upper, 0xFF);
            EXPECT_TRUE(lower == 0x00 || lower == 0xFF);
            if (lower == 0xFF && firstLower < 0) {
                firstLower = line;
            }
            EXPECT_EQ(lower == 0xFF, firstLower >= 0 && line >= firstLower);
        }
        EXPECT_GE(firstLower, font.height / 2 - 1) << font.name;
        EXPECT_LE(firstLower, font.height / 2) << font.name;
    }
}

TEST(RomFonts, ShadesGetDenserFromLightToDark) {
    for (const Font& font : kFonts) {
        size_t dots[3] = {};
        for (int shade = 0; shade < 3; ++shade) {
            for (int line = 0; line < font.height; ++line) {
                dots[shade] += std::bitset<8>(font.Row(0xB0 + shade, line)).count();
            }
        }
        EXPECT_LT(0u, dots[0]) << font.name;
        EXPECT_LT(dots[0], dots[1]) << font.name;
        EXPECT_LT(dots[1], dots[2]) << font.name;
        EXPECT_LT(dots[2], 8u * font.height) << font.name;
    }
}

// Lines leaving a box character: 0 none, 1 single, 2 double; from the
// characters' names in code page 437 (B3h-DAh).
struct Box {
    int character;
    int up, down, left, right;
};

const Box kBoxes[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0}, {0xB7, 0, 2, 1, 0},
    {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0}, {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0},
    {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0}, {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1},
    {0xC2, 0, 1, 1, 1}, {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2}, {0xCB, 0, 2, 2, 2},
    {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2}, {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1},
    {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1}, {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2},
    {0xD6, 0, 2, 0, 1}, {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// The lines at an edge: the scan lines with the edge dot set (left, right),
// or the dots of the edge scan line (top, bottom).
uint32_t SideEdge(const Font& font, int character, uint8_t mask) {
    uint32_t lines = 0;
    for (int line = 0; line < font.height; ++line) {
        if ((font.Row(character, line) & mask) != 0) {
            lines |= 1u << line;
        }
    }
    return lines;
}

TEST(RomFonts, BoxLinesMeetTheirNeighbours) {
    for (const Font& font : kFonts) {
        // The plain lines define where single and double lines run.
        const uint32_t horizontal[3] = {0, SideEdge(font, 0xC4, 0x01), SideEdge(font, 0xCD, 0x01)};
        const uint8_t vertical[3] = {0, font.Row(0xB3, 0), font.Row(0xBA, 0)};
        ASSERT_NE(horizontal[1], 0u);
        ASSERT_NE(horizontal[2], 0u);
        ASSERT_NE(vertical[1], 0);
        ASSERT_NE(vertical[2], 0);
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(testing::Message() << font.name << " " << std::hex << box.character << "h");
            EXPECT_EQ(font.Row(box.character, 0), vertical[box.up]);
            EXPECT_EQ(font.Row(box.character, font.height - 1), vertical[box.down]);
            EXPECT_EQ(SideEdge(font, box.character, 0x80), horizontal[box.left]);
            EXPECT_EQ(SideEdge(font, box.character, 0x01), horizontal[box.right]);
        }
    }
}

}  // namespace
