// What the DOS backend's files share: the start-up code's hand-over (the
// Ctrl-Break flag and the two handlers' entry points), the interrupt
// vectors taken over, the start-up steps and far reads and stores of the
// BIOS data area, each through a real segment register.
#pragma once

#include <stdint.h>

extern "C" {
// Set to 1 by the INT 1Bh handler when Ctrl-Break is pressed.
extern volatile uint8_t dosBreakFlag;
// The handlers in startup.asm; their offsets go into the vectors.
void dosBreakHandler();
void dosCtrlCHandler();
// Entered from the start-up code (dos_main.cpp, or made_intro_main.cpp in
// the template that intro-make fills) and from the INT 23h handler.
[[noreturn]] void DosMain();
[[noreturn]] void DosCtrlCExit();
}

namespace dos {

// The segment every near offset of the program is counted from.
inline uint16_t ProgramSegment() {
    uint16_t segment;
    asm volatile("mov %%cs, %0" : "=r"(segment));
    return segment;
}

// Reads a word (or a doubleword: one 32-bit load, which no interrupt
// splits) at segment:offset, as the BIOS data area at 0040h.
template <typename T>
inline T FarLoad(uint16_t segment, uint16_t offset) {
    T value;
    asm volatile(
        "pushw %%es\n\t"
        "mov %w1, %%es\n\t"
        "mov %%es:(%%bx), %0\n\t"
        "popw %%es"
        : "=r"(value)
        : "r"(segment), "b"(offset)
        : "memory");
    return value;
}

inline uint16_t FarWord(uint16_t segment, uint16_t offset) { return FarLoad<uint16_t>(segment, offset); }
inline uint32_t FarDword(uint16_t segment, uint16_t offset) { return FarLoad<uint32_t>(segment, offset); }

inline uint8_t InByte(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void OutByte(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port)); }

inline uint8_t FarByte(uint16_t segment, uint16_t offset) { return static_cast<uint8_t>(FarWord(segment, offset)); }

// Stores a word at segment:offset.
inline void FarStoreWord(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile(
        "pushw %%es\n\t"
        "mov %w0, %%es\n\t"
        "mov %w1, %%es:(%%bx)\n\t"
        "popw %%es"
        :
        : "r"(segment), "r"(value), "b"(offset)
        : "memory");
}

// The near offset of an object below 64 KiB, for a 16-bit register.
inline uint16_t Near(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

constexpr uint16_t kBiosDataSegment = 0x0040;

void TakeOverBreakKeys();
void GiveBackBreakKeys();
// The timer's clock (pit_clock.h): timer clocks, 1,193,182 a second.
uint64_t TimerClocks();
// The next pause starts a schedule of its own (after a key wait).
void EndPauseSchedule();
void LeaveGraphicsMode();
// The program once the start-up code has set up memory: takes over the
// break keys, leaves any graphics mode DOS was in, runs the presentation.
[[noreturn]] void StartIntro();
// Writes one character at the cursor and moves it on, as the console does:
// CR to the row's start, LF a row down.
void BiosTeletype(uint8_t character);

}  // namespace dos
