// The VGA's picture of the emulated machine: mode 13h as 320x200 pixels, the
// text modes as 720x400 (80 character cells of 9 dots, 400 scan lines), in
// the DAC's colours scaled from 6 to 8 bits as round(v * 255 / 63); and the
// pieces of it that every display shares: the DAC's colours, a text
// attribute's colours and the blink phases on the 70 Hz refresh timeline.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace display {

// Mode 13h's frame; the text modes' 80 cells of 9 dots by 400 scan lines.
constexpr uint16_t kGraphicsWidth = 320, kGraphicsHeight = 200;
constexpr uint16_t kMaxWidth = 720, kMaxHeight = 400;

// A scan-out at the adapter's own resolution. Both modes fill a 4:3 monitor,
// so the pixels are not square: whoever shows or stores it scales for that.
struct Image {
    uint16_t width;
    uint16_t height;
    uint8_t rgb[kMaxWidth * kMaxHeight * 3];  // row-major, 3 bytes a pixel
};

// One colour at 8 bits a component.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// 6-bit DAC intensity (0-63) to 8 bits.
uint8_t Scale6To8(uint8_t value);

// The DAC's 256 entries at 8 bits.
void DacColours(const pc::Machine& machine, Rgb (&colours)[256]);

// The VGA's timing of its blinking, in 70 Hz refreshes: the cursor is on
// for 16 and off for 16, blinking characters for 32 and 32.
constexpr uint32_t kCursorBlinkFrames = 16;
constexpr uint32_t kAttributeBlinkFrames = 32;

// The half-cycles of a blink of `phaseFrames` refreshes on and as many off,
// counted from power-on: the blink shows its on half in the even ones.
uint64_t BlinkPhase(uint64_t nowNs, uint32_t phaseFrames);
bool BlinkOn(uint64_t nowNs, uint32_t phaseFrames);
// The start of the next half-cycle after `nowNs`, when the picture changes.
uint64_t NextBlinkFlipNs(uint64_t nowNs, uint32_t phaseFrames);

// The colours a text attribute shows through the attribute controller's
// palette and the DAC, with blinking enabled as the BIOS leaves it: bit 7
// blinks the foreground (shown as the background in the off half), the
// background has 3 bits.
struct CellColours {
    Rgb foreground, background;
};
CellColours AttributeColours(const pc::Machine& machine, const Rgb (&dac)[256], uint8_t attribute, bool blinkOn);

// Whether any cell of the screen blinks, so that its look depends on the
// blink phase: none does while blinking is off (bit 7 brightens the
// background instead).
bool AnyCellBlinks(const pc::Machine& machine);

// Whether the screen's look changes with the blink phases: a text screen
// with the cursor shown or a blinking cell. A display that draws the PC's
// cursor itself redraws on the phases only then.
bool ScreenBlinks(const pc::Machine& machine);

// The screen at time `nowNs` (the cursor and blinking attributes depend on it).
void RenderScreen(const pc::Machine& machine, uint64_t nowNs, Image& out);

// Whole stretch factors that show an image of this size at the monitor's 4:3:
// 5x6 for 320x200 (exactly 1600x1200), 3x4 for 720x400 (2160x1600, within
// 1.25% of 4:3; exact would take 20x27).
void AspectFactors(uint16_t width, uint16_t height, uint8_t& scaleX, uint8_t& scaleY);
}  // namespace display
