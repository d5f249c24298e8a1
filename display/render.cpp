// The VGA's scan-out of the emulated machine. Mode 13h: each byte of the
// A000h window is a DAC entry. Text: each cell's character picks 8 dots a
// scan line from the ROM font, the 9th dot is the background except for the
// line-drawing range C0h-DFh, where the attribute controller repeats the 8th
// dot so that box lines and blocks join; the attribute's 4-bit colours go
// through the attribute controller's palette registers to DAC entries.
#include "display/render.h"

#include "emulated/rom_fonts.h"

namespace display {

namespace {

constexpr uint16_t kGraphicsWidth = 320;
constexpr uint16_t kGraphicsHeight = 200;
constexpr uint8_t kDotsPerCell = 9;

struct Rgb {
    uint8_t r, g, b;
};

void DacColours(const pc::Machine& machine, Rgb (&colours)[256]) {
    for (uint16_t i = 0; i < 256; ++i) {
        colours[i].r = Scale6To8(machine.dac.entries[3 * i]);
        colours[i].g = Scale6To8(machine.dac.entries[3 * i + 1]);
        colours[i].b = Scale6To8(machine.dac.entries[3 * i + 2]);
    }
}

void Put(uint8_t* at, Rgb colour) {
    at[0] = colour.r;
    at[1] = colour.g;
    at[2] = colour.b;
}

void RenderGraphics(const pc::Machine& machine, const Rgb (&colours)[256], Image& out) {
    out.width = kGraphicsWidth;
    out.height = kGraphicsHeight;
    uint8_t* at = out.rgb;
    for (uint32_t i = 0; i < uint32_t{kGraphicsWidth} * kGraphicsHeight; ++i, at += 3) {
        Put(at, colours[machine.video[i]]);
    }
}

// The cursor's scan lines as the CRTC draws them from the BIOS's shape.
bool CursorOnLine(const pc::TextScreen& text, uint8_t line) {
    uint8_t first, last;
    return pc::CursorScanLines(text, first, last) && line >= first && line <= last;
}

void RenderText(const pc::Machine& machine, const Rgb (&colours)[256], uint64_t frame, Image& out) {
    const pc::TextScreen& text = machine.text;
    const uint8_t height = text.fontHeight == 8 ? 8 : 16;
    const uint8_t* font = height == 8 ? pc::kFont8x8 : pc::kFont8x16;
    const uint8_t columns = text.columns <= pc::kTextColumns ? text.columns : pc::kTextColumns;
    const uint8_t rows = text.rows <= pc::kMaxTextRows ? text.rows : pc::kMaxTextRows;
    const bool blinkOn = (frame / kAttributeBlinkFrames) % 2 == 0;
    const bool cursorPhaseOn = (frame / kCursorBlinkFrames) % 2 == 0;

    out.width = kMaxWidth;
    out.height = kMaxHeight;
    // Scan lines below the last character row (none in 80x25 or 80x50) and
    // columns right of the last cell stay in the overscan colour, black.
    for (uint32_t i = 0; i < uint32_t{kMaxWidth} * kMaxHeight * 3; ++i) {
        out.rgb[i] = 0;
    }
    for (uint8_t row = 0; row < rows && (row + 1) * height <= kMaxHeight; ++row) {
        for (uint8_t column = 0; column < columns; ++column) {
            const uint16_t cell = 2 * (row * text.columns + column);
            const uint8_t character = text.cells[cell];
            const uint8_t attribute = text.cells[cell + 1];
            // Blink enabled (the BIOS default): bit 7 blinks the foreground,
            // the background has 3 bits.
            const bool blinking = (attribute & 0x80) != 0;
            const Rgb background = colours[machine.attributePalette[(attribute >> 4) & 0x07]];
            const Rgb foreground =
                blinking && !blinkOn ? background : colours[machine.attributePalette[attribute & 0x0F]];
            const bool lineGraphics = character >= 0xC0 && character <= 0xDF;
            const bool cursorHere = cursorPhaseOn && column == text.cursorColumn && row == text.cursorRow;
            for (uint8_t line = 0; line < height; ++line) {
                uint16_t dots = static_cast<uint16_t>(font[character * height + line]) << 1;
                if (lineGraphics) {
                    dots |= (dots >> 1) & 1;
                }
                if (cursorHere && CursorOnLine(text, line)) {
                    dots = 0x1FF;
                }
                uint8_t* at = out.rgb + 3 * ((uint32_t{row} * height + line) * kMaxWidth + column * kDotsPerCell);
                for (uint8_t dot = 0; dot < kDotsPerCell; ++dot, at += 3) {
                    Put(at, (dots & (0x100 >> dot)) != 0 ? foreground : background);
                }
            }
        }
    }
}

}  // namespace

uint8_t Scale6To8(uint8_t value) {
    const uint8_t v = value & 0x3F;  // the DAC keeps 6 bits
    return static_cast<uint8_t>((v * 255 + 31) / 63);
}

uint64_t FrameAt(uint64_t nowNs) {
    return nowNs * pc::kRefreshRate / pc::kRefreshNumerator;
}

void AspectFactors(uint16_t width, uint16_t height, uint8_t& scaleX, uint8_t& scaleY) {
    if (width == kGraphicsWidth && height == kGraphicsHeight) {
        scaleX = 5;
        scaleY = 6;
    } else {
        scaleX = 3;
        scaleY = 4;
    }
}

void RenderScreen(const pc::Machine& machine, uint64_t nowNs, Image& out) {
    Rgb colours[256];
    DacColours(machine, colours);
    if (machine.mode == pc::VideoMode::Graphics320) {
        RenderGraphics(machine, colours, out);
    } else {
        RenderText(machine, colours, FrameAt(nowNs), out);
    }
}

}  // namespace display
