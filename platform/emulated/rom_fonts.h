// The VGA's character generator ROM: the 8x16 font a text mode set loads
// (80x25, 16 scan lines a cell) and the 8x8 font that INT 10h AX=1112h loads
// for 80x50. Code page 437 order, one byte a scan line, bit 7 the leftmost of
// the 8 dots; the 9th dot of a cell is the display's business.
#pragma once

#include <stdint.h>

namespace pc {

extern const uint8_t kFont8x16[256 * 16];
extern const uint8_t kFont8x8[256 * 8];

}  // namespace pc
