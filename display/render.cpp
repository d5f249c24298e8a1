// The VGA's scan-out of the emulated machine. Mode 13h: each byte of the
// A000h window is a DAC entry. Text: each cell's character picks 8 dots a
// scan line from the ROM font, the 9th dot is the background except for the
// line-drawing range C0h-DFh, where the attribute controller repeats the 8th
// dot so that box lines and blocks join; the attribute's 4-bit colours go
// through the attribute controller's palette registers to DAC entries.
#include "display/render.h"

#include "platform/emulated/rom_fonts.h"

namespace display {

namespace {

constexpr uint8_t kDotsPerCell = 9;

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

void RenderText(const pc::Machine& machine, const Rgb (&colours)[256], uint64_t nowNs, Image& out) {
    const pc::TextScreen& text = machine.text;
    const uint8_t height = text.fontHeight == 8 ? 8 : 16;
    const uint8_t* font = height == 8 ? pc::kFont8x8 : pc::kFont8x16;
    const uint8_t columns = text.columns <= pc::kTextColumns ? text.columns : pc::kTextColumns;
    const uint8_t rows = text.rows <= pc::kMaxTextRows ? text.rows : pc::kMaxTextRows;
    const bool blinkOn = BlinkOn(nowNs, kAttributeBlinkFrames);
    const bool cursorPhaseOn = BlinkOn(nowNs, kCursorBlinkFrames);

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
            const CellColours look = AttributeColours(machine, colours, attribute, blinkOn);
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
                    Put(at, (dots & (0x100 >> dot)) != 0 ? look.foreground : look.background);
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

void DacColours(const pc::Machine& machine, Rgb (&colours)[256]) {
    for (uint16_t i = 0; i < 256; ++i) {
        const uint8_t* entry = machine.dac.entries + 3 * i;
        colours[i] = Rgb{Scale6To8(entry[0]), Scale6To8(entry[1]), Scale6To8(entry[2])};
    }
}

uint64_t BlinkPhase(uint64_t nowNs, uint32_t phaseFrames) { return pc::RefreshAt(nowNs) / phaseFrames; }

bool BlinkOn(uint64_t nowNs, uint32_t phaseFrames) { return BlinkPhase(nowNs, phaseFrames) % 2 == 0; }

uint64_t NextBlinkFlipNs(uint64_t nowNs, uint32_t phaseFrames) {
    return pc::RefreshStartNs((BlinkPhase(nowNs, phaseFrames) + 1) * phaseFrames);
}

CellColours AttributeColours(const pc::Machine& machine, const Rgb (&dac)[256], uint8_t attribute, bool blinkOn) {
    CellColours look;
    // With blinking off (INT 10h AX=1003h BL=0) bit 7 is the background's
    // bright bit and nothing blinks.
    const uint8_t backgroundMask = machine.brightBackgrounds ? 0x0F : 0x07;
    look.background = dac[machine.attributePalette[(attribute >> 4) & backgroundMask]];
    const bool hidden = !machine.brightBackgrounds && (attribute & 0x80) != 0 && !blinkOn;
    look.foreground = hidden ? look.background : dac[machine.attributePalette[attribute & 0x0F]];
    return look;
}

bool AnyCellBlinks(const pc::Machine& machine) {
    if (machine.brightBackgrounds) return false;
    const pc::TextScreen& text = machine.text;
    const uint32_t cells = uint32_t{text.columns} * text.rows;
    for (uint32_t i = 0; i < cells && i < uint32_t{pc::kTextColumns} * pc::kMaxTextRows; ++i) {
        if ((text.cells[2 * i + 1] & 0x80) != 0) return true;
    }
    return false;
}

bool ScreenBlinks(const pc::Machine& machine) {
    uint8_t first, last;
    return machine.mode == pc::VideoMode::Text80 &&
           (pc::CursorScanLines(machine.text, first, last) || AnyCellBlinks(machine));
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
        RenderText(machine, colours, nowNs, out);
    }
}

}  // namespace display
