// Text modes and the BIOS cursor.
//
// SwitchTextMode(mode): the low byte is a BIOS text mode, bit 100h asks for
// the 8x8 ROM font afterwards. 3 is 80x25 with the 8x16 font; 259 (103h) is
// 80x50 through the 8x8 font. The screen is cleared, the DAC gets the text
// mode's default colours and the text window becomes the whole screen.
//
// PlaceCursor(column, row): 1-based within the window; positions outside it
// are ignored. The console device draws its next character there.
#pragma once

#include <stdint.h>

constexpr uint16_t kTextMode80x25 = 3;
constexpr uint16_t kTextMode80x50 = 0x103;

void SwitchTextMode(uint16_t mode);
void PlaceCursor(uint8_t column, uint8_t row);
