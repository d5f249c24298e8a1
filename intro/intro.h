// The presentation's one driver: the fixed order of the whole run.
#pragma once

#include <stdint.h>

#include "platform/types.h"

// The only palette buffer: written by CapturePalette alone, at the DOS
// screen, the picture and the text screen; the fades get copies.
extern PaletteBuffer paletteBuffer;

// The stored picture that ShowPicture copies into the frame.
extern const uint8_t* picturePtr;

// Runs the presentation from the DOS screen to the 80x25 prompt and ends
// the program; it never returns.
[[noreturn]] void RunIntro();
