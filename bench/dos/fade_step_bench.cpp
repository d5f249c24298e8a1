// FADESTEP.EXE: what one fade step's table costs the PC it runs on. It
// computes all 25 steps of both directions twice (100 tables) from a palette
// of 6-bit values, as a captured one holds, timed by the timer's clock, and
// writes "fade step: N us" (the mean) to standard output.
#include <stdint.h>

#include "fader/fade_math.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/pit_clock.h"

extern "C" {
volatile uint8_t dosBreakFlag;
}

namespace {

[[noreturn]] void Exit() {
    asm volatile("int $0x21" : : "a"(uint16_t{0x4C00}) : "memory");
    __builtin_unreachable();
}

void WriteOut(const char* text, uint16_t length) {
    uint16_t ax = 0x4000;
    asm volatile("int $0x21" : "+a"(ax) : "b"(uint16_t{1}), "c"(length), "d"(dos::Near(text)) : "memory", "cc");
}

}  // namespace

extern "C" void DosCtrlCExit() { Exit(); }

extern "C" void DosMain() {
    static PaletteBuffer source;
    static PaletteBuffer table;
    for (uint16_t j = 0; j < sizeof source.bytes; ++j) {
        source.bytes[j] = static_cast<uint8_t>((j * 7 + j / 3) % 64);
    }
    constexpr uint16_t kTables = 2 * 2 * fade::kFadeSteps;
    const uint64_t start = dos::TimerClocks();
    for (uint16_t round = 0; round < 2; ++round) {
        for (uint16_t direction = 0; direction < 2; ++direction) {
            const bool toBlack = direction != 0;
            for (uint8_t step = 0; step < fade::kFadeSteps; ++step) {
                fade::ComputeFadeStep(source, step, toBlack, table);
                asm volatile("" : : "r"(&table) : "memory");
            }
        }
    }
    // Well under an hour of timer clocks: 32 bits hold them.
    const uint32_t perTable = static_cast<uint32_t>(dos::TimerClocks() - start) / kTables;
    // Timer clocks to microseconds: 1,193,182 a second.
    uint32_t microseconds = perTable * 1000 / 1193;
    char text[32] = "fade step: ";
    uint16_t at = 11;
    char digits[10];
    uint16_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + microseconds % 10);
        microseconds /= 10;
    } while (microseconds != 0);
    while (count != 0) {
        text[at++] = digits[--count];
    }
    static const char kUnit[] = " us\r\n";
    for (uint16_t i = 0; i < sizeof kUnit - 1; ++i) {
        text[at++] = kUnit[i];
    }
    WriteOut(text, at);
    Exit();
}
