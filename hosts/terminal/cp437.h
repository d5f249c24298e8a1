// Code page 437, the VGA ROM font's character set, as Unicode: what a
// terminal needs to draw the text screens' characters, and the way back for
// characters typed into it.
#pragma once

#include <stdint.h>

namespace term {

// The glyph the VGA draws for each byte. The control range 00h-1Fh and 7Fh
// are the font's pictures (smileys, card suits, arrows, house), not
// controls; 00h is drawn blank, so it maps to a space, and FFh, also blank,
// to the no-break space.
extern const uint16_t kCp437ToUnicode[256];

// The byte whose glyph is `codePoint`, for characters typed in the
// terminal. False when code page 437 has no such character.
bool UnicodeToCp437(uint32_t codePoint, uint8_t& byte);

// Writes `codePoint` as UTF-8 at `out` (room for 4 bytes); returns the
// length. Code points above U+10FFFF and surrogates come out as U+FFFD.
uint8_t EncodeUtf8(uint32_t codePoint, char* out);

}  // namespace term
