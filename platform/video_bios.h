// Video BIOS services (interrupt 10h) that the intro uses.
//
// Contract, as a VGA BIOS gives it:
//  - BiosSetVideoMode (AH=00h, AL=mode): 13h is 320x200 with 256 colours,
//    03h is 80x25 colour text. Bit 7 of the mode is never set, so the screen
//    is cleared and all 256 DAC entries get the mode's default palette.
//  - BiosSetCursorShape (AH=01h, CH=start scan line, CL=end scan line):
//    bit 5 of CH set (2000h) hides the cursor; 0707h is one line on scan
//    line 7. The shape holds until the next mode set or shape call.
//  - BiosReadDacBlock / BiosWriteDacBlock (AX=1017h / 1012h, BX=first,
//    CX=count): three bytes per entry, red, green, blue, 6-bit values. They
//    reach the same entries as ports 3C8h/3C9h. A block write first waits
//    until the colours written before have been scanned out for a whole
//    refresh (on a real VGA: the next vertical retrace), then is visible at
//    once.
//  - BiosSetBlink (AX=1003h, BL=0 or 1): bit 7 of a text attribute makes
//    the character blink (1, as every mode set leaves it) or selects the
//    bright half of the 16 background colours (0). It holds until the next
//    mode set.
#pragma once

#include <stdint.h>

void BiosSetVideoMode(uint8_t mode);
void BiosSetCursorShape(uint8_t startLine, uint8_t endLine);
void BiosSetBlink(uint8_t enabled);
void BiosReadDacBlock(uint16_t first, uint16_t count, uint8_t* destination);
void BiosWriteDacBlock(uint16_t first, uint16_t count, const uint8_t* source);
