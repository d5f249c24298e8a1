// The timer on a real PC: the clock read off the 8254 and the BIOS tick
// count, and the pauses, busy waits on it that keep the program's schedule.
#include <stdint.h>

#include "dos_runtime.h"
#include "pit_clock.h"
#include "platform/runtime/pause_schedule.h"
#include "platform/timer.h"

namespace {

dos::PitClock timerClock;
// The pauses' schedule, in timer clocks (see pause_schedule.h).
bool pauseOnSchedule;
uint64_t pauseDue;

}  // namespace

uint64_t dos::TimerClocks() {
    // Channel 0's status and count are latched together by the read-back
    // command (C2h); the status tells mode 3's half of the tick. A tick
    // between the two reads of the count would pair a count from one tick
    // with the number of the next: read again. Interrupts stay on, so a
    // tick pending at the latch is counted before the second read.
    constexpr uint16_t kTickCount = 0x6C;
    for (;;) {
        const uint32_t before = FarDword(kBiosDataSegment, kTickCount);
        OutByte(0x43, 0xC2);
        const uint8_t status = InByte(0x40);
        const uint8_t low = InByte(0x40);
        const uint8_t high = InByte(0x40);
        const uint32_t ticks = FarDword(kBiosDataSegment, kTickCount);
        if (ticks == before) {
            return timerClock.At(ticks, ClocksSinceTick(status, static_cast<uint16_t>(high << 8 | low)));
        }
    }
}

void PauseMilliseconds(uint16_t milliseconds) {
    if (milliseconds == 0) {
        return;
    }
    constexpr uint64_t kMaxLag = uint64_t{dos::MillisecondsToClocks(runtime::kMaxPauseLagMs)};
    const uint64_t start = runtime::PauseStart(pauseOnSchedule, pauseDue, dos::TimerClocks(), kMaxLag);
    pauseDue = start + dos::MillisecondsToClocks(milliseconds);
    pauseOnSchedule = true;
    // A busy wait, as the program always did: nothing else runs meanwhile.
    while (dos::TimerClocks() < pauseDue) {
    }
}

void dos::EndPauseSchedule() { pauseOnSchedule = false; }
