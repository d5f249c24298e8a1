// The VGA's picture of the emulated machine: mode 13h as 320x200 pixels, the
// text modes as 720x400 (80 character cells of 9 dots, 400 scan lines), in
// the DAC's colours scaled from 6 to 8 bits as round(v * 255 / 63).
#pragma once

#include <stdint.h>

#include "emulated/machine.h"

namespace display {

constexpr uint16_t kMaxWidth = 720;
constexpr uint16_t kMaxHeight = 400;

// A scan-out at the adapter's own resolution. Both modes fill a 4:3 monitor,
// so the pixels are not square: whoever shows or stores it scales for that.
struct Image {
    uint16_t width;
    uint16_t height;
    uint8_t rgb[kMaxWidth * kMaxHeight * 3];  // row-major, 3 bytes a pixel
};

// The VGA's timing of its blinking, in 70 Hz frames: the cursor is on for 16
// and off for 16, blinking characters for 32 and 32.
constexpr uint32_t kCursorBlinkFrames = 16;
constexpr uint32_t kAttributeBlinkFrames = 32;

// 6-bit DAC intensity (0-63) to 8 bits.
uint8_t Scale6To8(uint8_t value);

// The 70 Hz frame under way at `nowNs` (ns since power-on).
uint64_t FrameAt(uint64_t nowNs);

// The screen at time `nowNs` (the cursor and blinking attributes depend on it).
void RenderScreen(const pc::Machine& machine, uint64_t nowNs, Image& out);

// Whole stretch factors that show an image of this size at the monitor's 4:3:
// 5x6 for 320x200 (exactly 1600x1200), 3x4 for 720x400 (2160x1600, within
// 1.25% of 4:3; exact would take 20x27).
void AspectFactors(uint16_t width, uint16_t height, uint8_t& scaleX, uint8_t& scaleY);


}  // namespace display
