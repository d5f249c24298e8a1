// The emulated PC's state changes that are not tied to one service call:
// power-on, BIOS mode sets with their default palettes, the keyboard ring,
// the console device and the DOS screen the intro starts from.
#include "platform/emulated/machine.h"

#include <string.h>

#include "platform/emulated/dos_shell.h"
#include "platform/emulated/rom_fonts.h"

namespace pc {
namespace {

// The one place the generation moves: every visible write ends here.
void Changed(Machine& machine) { ++machine.generation; }

// The attribute controller's palette registers after a text mode set: the
// 16 text colours point at the EGA-compatible entries of the 64-colour
// table, so brown is entry 14h and the bright colours are 38h-3Fh.
constexpr uint8_t kTextAttributePalette[16] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
};

// Text modes load the 64-entry EGA table: bits 0-2 are blue, green, red at
// two thirds (42), bits 3-5 the same at one third (21). Entries 64-255 are
// black.
void LoadTextPalette(uint8_t* dac) {
    memset(dac, 0, kDacBytes);
    for (uint8_t entry = 0; entry < 64; ++entry) {
        uint8_t* rgb = dac + 3 * entry;
        rgb[0] = static_cast<uint8_t>(((entry >> 2) & 1) * 42 + ((entry >> 5) & 1) * 21);
        rgb[1] = static_cast<uint8_t>(((entry >> 1) & 1) * 42 + ((entry >> 4) & 1) * 21);
        rgb[2] = static_cast<uint8_t>(((entry >> 0) & 1) * 42 + ((entry >> 3) & 1) * 21);
    }
}

// Mode 13h's default 256 colours: the 16 text colours, a 16-step grey
// ramp, then nine blocks of 24 hues (three intensities x three saturations,
// each hue circle from blue through magenta, red, yellow and green back to
// blue), and eight blacks.
void LoadGraphicsPalette(uint8_t* dac) {
    memset(dac, 0, kDacBytes);
    static constexpr uint8_t kTextColours[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    static constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Five levels per block, from the hue's absent component to its full one.
    static constexpr uint8_t kLevels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},
        {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    // Level numbers of red, green, blue around the hue circle.
    static constexpr uint8_t kHues[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    memcpy(dac, kTextColours, sizeof kTextColours);
    for (int i = 0; i < 16; ++i) {
        memset(dac + 3 * (16 + i), kGreys[i], 3);
    }
    for (int block = 0; block < 9; ++block) {
        for (int hue = 0; hue < 24; ++hue) {
            uint8_t* rgb = dac + 3 * (32 + 24 * block + hue);
            for (int c = 0; c < 3; ++c) {
                rgb[c] = kLevels[block][kHues[hue][c]];
            }
        }
    }
}

// BIOS teletype output in mode 13h: the console's cells are a 40x25 shadow
// that is not scanned out; each cell the console changes is painted into the
// frame from the 8x8 ROM font, foreground in the attribute's colour over
// index 0, as the BIOS draws characters in graphics modes.
void PaintGraphicsCell(Machine& machine, uint8_t column, uint8_t row) {
    const uint8_t* cell = machine.text.cells + 2 * (row * machine.text.columns + column);
    const uint8_t* glyph = kFont8x8 + 8 * cell[0];
    const uint8_t colour = cell[1] & 0x0F;
    for (int line = 0; line < 8; ++line) {
        uint8_t* pixel = machine.video + (row * 8 + line) * 320 + column * 8;
        for (int dot = 0; dot < 8; ++dot) {
            pixel[dot] = (glyph[line] & (0x80 >> dot)) ? colour : 0;
        }
    }
}

void GraphicsConsolePut(Machine& machine, uint8_t byte) {
    TextScreen& text = machine.text;
    static_assert(sizeof text.cells >= 2 * 40 * 25);
    uint8_t before[2 * 40 * 25];
    memcpy(before, text.cells, sizeof before);
    const uint16_t scrollsBefore = machine.console.scrolls;
    const uint16_t clearsBefore = machine.console.clears;
    AnsiPut(machine.console, text, byte);
    if (machine.console.modeRequest != kAnsiNoModeRequest) {
        return;  // the mode set that follows clears the frame anyway
    }
    if (machine.console.clears != clearsBefore) {
        // The driver clears through the BIOS scroll of the whole window,
        // which in this mode fills the frame with the attribute byte as a
        // colour index: the picture goes, and the blank cells are not
        // painted over that fill.
        memset(machine.video, machine.console.attribute, kFramePixels);
        return;
    }
    // A line feed on the last row, or a character drawn in its last column,
    // scrolls the shadow; one byte scrolls it at most once.
    if (machine.console.scrolls != scrollsBefore) {
        // The teletype scrolls the frame itself: 8 scan lines up, the bottom
        // character row cleared to index 0.
        memmove(machine.video, machine.video + 8 * 320, (200 - 8) * 320);
        memset(machine.video + (200 - 8) * 320, 0, 8 * 320);
        memmove(before, before + 2 * 40, 2 * 40 * 24);
        memset(before + 2 * 40 * 24, 0xFF, 2 * 40);
    }
    for (uint8_t row = 0; row < 25; ++row) {
        for (uint8_t column = 0; column < 40; ++column) {
            const int at = 2 * (row * 40 + column);
            if (before[at] != text.cells[at] || before[at + 1] != text.cells[at + 1]) {
                PaintGraphicsCell(machine, column, row);
            }
        }
    }
}

}  // namespace

void ClearText(TextScreen& screen) {
    for (uint16_t i = 0; i < kTextColumns * kMaxTextRows; ++i) {
        screen.cells[2 * i] = ' ';
        screen.cells[2 * i + 1] = kDefaultAttribute;
    }
}

bool CursorScanLines(const TextScreen& text, uint8_t& first, uint8_t& last) {
    if ((text.cursorStart & 0x20) != 0) {
        return false;
    }
    first = text.cursorStart & 0x1F;
    last = text.cursorEnd & 0x1F;
    if (first > last) {
        return false;
    }
    const uint8_t height = text.fontHeight;
    if (height > 8 && last < 8) {
        if (first >= 4) {
            first = static_cast<uint8_t>(first + height - 8);
            last = static_cast<uint8_t>(last + height - 8);
        } else {
            first = static_cast<uint8_t>(first * height / 8);
            last = static_cast<uint8_t>((last + 1) * height / 8 - 1);
        }
    }
    if (first >= height) {
        return false;
    }
    if (last >= height) {
        last = static_cast<uint8_t>(height - 1);
    }
    return true;
}

void LoadDefaultPalette(Machine& machine) {
    if (machine.mode == VideoMode::Graphics320) {
        LoadGraphicsPalette(machine.dac.entries);
    } else {
        LoadTextPalette(machine.dac.entries);
    }
}

void SetMode(Machine& machine, VideoMode mode) {
    machine.mode = mode;
    machine.brightBackgrounds = 0;
    memset(machine.video, 0, sizeof machine.video);
    ClearText(machine.text);
    TextScreen& text = machine.text;
    text.cursorColumn = 0;
    text.cursorRow = 0;
    if (mode == VideoMode::Graphics320) {
        // The teletype's character grid in 320x200: 40x25 cells of 8x8.
        text.columns = 40;
        text.rows = 25;
        text.fontHeight = 8;
        for (uint8_t i = 0; i < 16; ++i) {
            machine.attributePalette[i] = i;
        }
    } else {
        text.columns = kTextColumns;
        text.rows = 25;
        text.fontHeight = 16;
        memcpy(machine.attributePalette, kTextAttributePalette, sizeof kTextAttributePalette);
    }
    // The BIOS keeps the CGA-style underline shape, scan lines 6-7.
    text.cursorStart = 0x06;
    text.cursorEnd = 0x07;
    machine.dac.writeIndex = 0;
    machine.dac.component = 0;
    LoadDefaultPalette(machine);
    Changed(machine);
}

bool SetModeIfKnown(Machine& machine, uint8_t mode) {
    if (mode != static_cast<uint8_t>(VideoMode::Text80) && mode != static_cast<uint8_t>(VideoMode::Graphics320)) {
        return false;
    }
    SetMode(machine, static_cast<VideoMode>(mode));
    return true;
}

void PowerOn(Machine& machine) {
    memset(&machine, 0, sizeof machine);
    SetMode(machine, VideoMode::Text80);
    AnsiReset(machine.console);
    StartProcess(machine);
    StartShell(machine.shell);
    // A PC whose clock is no real one's (the recorder's) starts on the
    // evening the intro's files were made, a few minutes after them.
    SetDosClock(machine, DosDateTime{1993, 12, 22, 22, 34, 0, 0}, 0);
}

void StartProcess(Machine& machine) {
    DosRuntime& dos = machine.dos;
    const uint32_t failStreamOp = dos.failStreamOp;
    dos = DosRuntime{};
    dos.failStreamOp = failStreamOp;
    // The handles a program inherits: input, output, error, auxiliary, printer.
    const DosDevice kInherited[] = {DosDevice::Console, DosDevice::StandardOutput, DosDevice::Console, DosDevice::Null,
                                    DosDevice::Null};
    memcpy(dos.handles, kInherited, sizeof kInherited);
}

uint64_t RefreshStartNs(uint64_t refresh) { return refresh * kRefreshNumerator / kRefreshRate; }

uint64_t RefreshAt(uint64_t ns) {
    // The last k with floor(k * 1e9 / 70) <= ns, that is k * 1e9 < (ns + 1) * 70.
    return ((ns + 1) * kRefreshRate - 1) / kRefreshNumerator;
}

uint64_t RefreshAfterNs(uint64_t ns) { return RefreshStartNs(RefreshAt(ns) + 1); }

bool PushKey(Machine& machine, uint16_t keyWord) {
    KeyBuffer& keys = machine.keys;
    const uint8_t next = static_cast<uint8_t>((keys.tail + 1) % kKeyBufferSlots);
    if (next == keys.head) {
        return false;
    }
    keys.words[keys.tail] = keyWord;
    keys.tail = next;
    return true;
}

void PressCtrlBreak(Machine& machine) {
    // The BIOS's INT 9 empties the type-ahead buffer on Ctrl-Break: what
    // was typed before it is not read after it.
    FlushKeys(machine);
    machine.dos.breakPending = 1;
}

bool PopKey(Machine& machine, uint16_t& keyWord) {
    KeyBuffer& keys = machine.keys;
    if (keys.head == keys.tail) {
        return false;
    }
    keyWord = keys.words[keys.head];
    keys.head = static_cast<uint8_t>((keys.head + 1) % kKeyBufferSlots);
    return true;
}

bool KeyAvailable(const Machine& machine) { return machine.keys.head != machine.keys.tail; }

void FlushKeys(Machine& machine) { machine.keys.head = machine.keys.tail; }

bool KeyOrBreakPending(const Machine& machine) {
    return KeyAvailable(machine) || machine.dos.runtime.pendingScan != 0 || machine.dos.breakPending != 0;
}

void FailStreamOperation(Machine& machine, uint32_t op) { machine.dos.failStreamOp = op; }

// What the console driver asked of the rest of the PC after a byte: a mode
// set through the video BIOS (which ignores modes it lacks), and a cursor
// report typed into the keyboard buffer as keys without a scan code (any
// that do not fit are lost, as the BIOS loses keys into a full buffer).
void ConsoleRequests(Machine& machine) {
    AnsiConsole& console = machine.console;
    if (console.modeRequest != kAnsiNoModeRequest) {
        const uint8_t mode = console.modeRequest;
        console.modeRequest = kAnsiNoModeRequest;
        SetModeIfKnown(machine, mode);
    }
    for (uint8_t i = 0; i < console.replyLength; ++i) {
        PushKey(machine, console.reply[i]);
    }
    console.replyLength = 0;
}

void ConsoleWrite(Machine& machine, const uint8_t* bytes, uint16_t length) {
    uint16_t i = 0;
    while (i < length) {
        if (machine.mode == VideoMode::Graphics320) {
            GraphicsConsolePut(machine, bytes[i++]);
        } else {
            i = static_cast<uint16_t>(i + AnsiWrite(machine.console, machine.text, bytes + i, length - i));
        }
        ConsoleRequests(machine);
    }
    Changed(machine);
}

void SetCursorShape(Machine& machine, uint8_t startLine, uint8_t endLine) {
    machine.text.cursorStart = startLine;
    machine.text.cursorEnd = endLine;
    Changed(machine);
}

void SetAttributeBlink(Machine& machine, bool enabled) {
    machine.brightBackgrounds = enabled ? 0 : 1;
    Changed(machine);
}

bool MoveCursor(Machine& machine, uint8_t column, uint8_t row) {
    TextScreen& text = machine.text;
    if (column >= text.columns || row >= text.rows) return false;
    text.cursorColumn = column;
    text.cursorRow = row;
    Changed(machine);
    return true;
}

bool LoadFont8x8(Machine& machine) {
    if (machine.mode != VideoMode::Text80) return false;
    machine.text.rows = 50;
    machine.text.fontHeight = 8;
    Changed(machine);
    return true;
}

void WriteDacData(Machine& machine, uint8_t value) {
    Dac& dac = machine.dac;
    dac.entries[3 * dac.writeIndex + dac.component] = value & 0x3F;
    if (++dac.component == 3) {
        dac.component = 0;
        ++dac.writeIndex;  // wraps from 255 to 0 as the hardware does
    }
    Changed(machine);
}

void WriteDacEntries(Machine& machine, uint16_t first, uint16_t count, const uint8_t* rgb) {
    const uint16_t entries = DacEntriesFrom(first, count);
    for (uint16_t i = 0; i < entries; ++i) {
        for (int c = 0; c < 3; ++c) {
            machine.dac.entries[3 * (first + i) + c] = rgb[3 * i + c] & 0x3F;
        }
    }
    Changed(machine);
}

void StoreFrameByte(Machine& machine, uint16_t offset, uint8_t value) {
    machine.video[offset] = value;
    Changed(machine);
}

}  // namespace pc
