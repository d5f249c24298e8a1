// The video BIOS (INT 10h), the DAC ports 3C8h/3C9h, the A000h frame and the
// text-mode switch and cursor, on a real VGA.
#include <stdint.h>

#include "dos_runtime.h"
#include "pit_clock.h"
#include "platform/frame_memory.h"
#include "platform/text_screen.h"
#include "platform/vga_ports.h"
#include "platform/video_bios.h"

namespace {

constexpr uint16_t kFrameSegment = 0xA000;
// BIOS data area: columns on screen (word), rows on screen minus one.
constexpr uint16_t kBiosColumns = 0x4A;
constexpr uint16_t kBiosRowsMinusOne = 0x84;

// Some video BIOSes do not keep the upper halves of the 32-bit registers;
// the compiler keeps values there, so every call names them all.
inline void Int10(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory", "cc", "esi", "edi");
}

// Input status register 1: bit 3 is set while the VGA is in its vertical
// retrace, between the last line of one refresh and the first of the next.
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;

// Waits for the next vertical retrace to begin. A block write made then
// changes the colours between two refreshes, never part way down one, and
// the table written before it, written at a retrace's start too, has been
// scanned out for one whole refresh: a fade shows every step at any CPU
// speed. Given up after three refreshes' time, so that a card without the
// signal only loses the pacing.
void AwaitRetraceStart() {
    const uint64_t giveUp = dos::TimerClocks() + dos::MillisecondsToClocks(43);
    while ((dos::InByte(kInputStatus) & kVerticalRetrace) != 0) {
        if (dos::TimerClocks() > giveUp) {
            return;
        }
    }
    while ((dos::InByte(kInputStatus) & kVerticalRetrace) == 0) {
        if (dos::TimerClocks() > giveUp) {
            return;
        }
    }
}

bool IsGraphicsMode(uint8_t mode) {
    // 0-3 are the colour text modes, 7 the monochrome one.
    return mode > 3 && mode != 7;
}

}  // namespace

void BiosSetVideoMode(uint8_t mode) { Int10(mode, 0, 0, 0); }

void BiosSetBlink(uint8_t enabled) { Int10(0x1003, enabled, 0, 0); }

void BiosSetCursorShape(uint8_t startLine, uint8_t endLine) {
    Int10(0x0100, 0, static_cast<uint16_t>(startLine << 8 | endLine), 0);
}

// ES already holds the program's segment, so ES:DX is the buffer.
void BiosReadDacBlock(uint16_t first, uint16_t count, uint8_t* destination) {
    Int10(0x1017, first, count, dos::Near(destination));
}

void BiosWriteDacBlock(uint16_t first, uint16_t count, const uint8_t* source) {
    AwaitRetraceStart();
    Int10(0x1012, first, count, dos::Near(source));
}

void PortOut(uint16_t port, uint8_t value) { dos::OutByte(port, value); }

void FrameStore(uint16_t offset, uint8_t value) {
    asm volatile(
        "pushw %%es\n\t"
        "mov %w0, %%es\n\t"
        "movb %b1, %%es:(%%di)\n\t"
        "popw %%es"
        :
        : "r"(kFrameSegment), "q"(value), "D"(offset)
        : "memory");
}

void FrameCopy(uint16_t offset, const uint8_t* source, uint16_t count) {
    // DS:SI from the source's own paragraph (its offset from the program's
    // base can pass 64 KiB), ES:DI in the A000h window; string moves go up
    // with the direction flag clear. The upper register halves are zero, so
    // 16- and 32-bit addressing move the same bytes.
    const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(source));
    const uint16_t segment = static_cast<uint16_t>(dos::ProgramSegment() + (address >> 4));
    uint32_t from = address & 0xF;
    uint32_t to = offset;
    uint32_t bytes = count;
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "mov %w[frame], %%es\n\t"
        "mov %w[segment], %%ds\n\t"
        "cld\n\t"
        "rep movsb\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+S"(from), "+D"(to), "+c"(bytes)
        : [frame] "r"(kFrameSegment), [segment] "r"(segment)
        : "memory");
}

void SwitchTextMode(uint16_t mode) {
    Int10(mode & 0xFF, 0, 0, 0);
    if ((mode & 0x100) != 0) {
        // Load the ROM 8x8 font into block 0 and recompute the rows: the
        // 400 scan lines of the text mode then hold 50 rows.
        Int10(0x1112, 0, 0, 0);
    }
}

void PlaceCursor(uint8_t column, uint8_t row) {
    const uint16_t columns = dos::FarWord(dos::kBiosDataSegment, kBiosColumns);
    const uint16_t rows = dos::FarByte(dos::kBiosDataSegment, kBiosRowsMinusOne) + 1u;
    if (column < 1 || column > columns || row < 1 || row > rows) {
        return;
    }
    // AH=02h: page 0 (BH), row in DH, column in DL, counted from 0.
    Int10(0x0200, 0, 0, static_cast<uint16_t>((row - 1) << 8 | (column - 1)));
}

void dos::BiosTeletype(uint8_t character) {
    // AH=0Eh on page 0 (BH); BL is the colour a graphics mode draws the
    // character in, the console's light grey (a text mode keeps the cell's
    // own attribute).
    Int10(static_cast<uint16_t>(0x0E00 | character), 0x0007, 0, 0);
}

void dos::LeaveGraphicsMode() {
    uint16_t ax = 0x0F00;  // AH=0Fh: AL = the current mode
    uint16_t bx = 0;
    asm volatile("int $0x10" : "+a"(ax), "+b"(bx) : : "memory", "cc", "ecx", "edx", "esi", "edi");
    // Bit 7 of AL only reports that the last mode set kept the screen.
    if (IsGraphicsMode(static_cast<uint8_t>(ax & 0x7F))) {
        BiosSetVideoMode(0x03);
    }
}
