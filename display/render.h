// The VGA's picture of the emulated machine: mode 13h as 320x200 pixels, the
// text modes as 720x400 (9-dot character cells), in the DAC's colours scaled
// from 6 to 8 bits as round(v * 255 / 63).
#pragma once

#include <stdint.h>

#include "machine.h"

namespace display {

constexpr uint16_t kMaxWidth = 720;
constexpr uint16_t kMaxHeight = 400;

struct Image {
    uint16_t width;
    uint16_t height;
    uint8_t rgb[kMaxWidth * kMaxHeight * 3];  // row-major, 3 bytes a pixel
};

// 6-bit DAC intensity to 8 bits.
uint8_t Scale6To8(uint8_t value);

// The screen at time `nowNs` (the cursor and blinking attributes depend on it).
void RenderScreen(const pc::Machine& machine, uint64_t nowNs, Image& out);

// Writes an RGB PNG; false (with errno-style message on stderr) on failure.
bool WritePng(const char* path, const Image& image);

}  // namespace display
