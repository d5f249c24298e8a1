// The text screen of the emulated VGA as the BIOS and the console device see
// it: character/attribute cells at B800:0000, the page-0 cursor and its shape.
#pragma once

#include <stdint.h>

namespace pc {

constexpr uint8_t kTextColumns = 80;
constexpr uint8_t kMaxTextRows = 50;
constexpr uint8_t kDefaultAttribute = 0x07;  // light grey on black

struct TextScreen {
    // Row-major pairs: cells[2 * (row * columns + column)] is the character,
    // the byte after it the attribute (bits 0-3 foreground, 4-6 background,
    // 7 blink). Only columns * rows cells are on screen.
    uint8_t cells[2 * kTextColumns * kMaxTextRows];
    uint8_t columns;       // 80
    uint8_t rows;          // 25 (8x16 font) or 50 (8x8 font)
    uint8_t fontHeight;    // scan lines per character cell: 16 or 8
    uint8_t cursorColumn;  // 0-based, as the BIOS keeps it at 40:50h
    uint8_t cursorRow;
    uint8_t cursorStart;  // CH of the last shape call; bit 5 hides it
    uint8_t cursorEnd;    // CL
};

// Blank cells (space, light grey on black) over the whole visible screen.
void ClearText(TextScreen& screen);

}  // namespace pc
