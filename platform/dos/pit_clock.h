// The PC's own clock, read off the 8254 timer: the BIOS tick count at
// 0040:006Ch, advanced by channel 0's interrupt 18.2 times a second, and
// channel 0's count within the tick, at the timer's 1,193,182 Hz. Pure
// arithmetic on what was read, so the host tests check it too.
#pragma once

#include <stdint.h>

namespace dos {

// Timer clocks: one tick is 65,536 of them (channel 0 counts down from 0,
// that is 65,536, as the BIOS sets it up); a millisecond 1,193.182.
constexpr uint32_t kClocksPerTick = 65536;
// The BIOS starts the tick count again from 0 when it reaches 1800B0h, at
// midnight.
constexpr uint32_t kTicksPerDay = 0x1800B0;

// The clocks a pause of `milliseconds` takes, to the clock below.
constexpr uint32_t MillisecondsToClocks(uint16_t milliseconds) {
    return milliseconds * uint32_t{1193} + milliseconds * uint32_t{182} / 1000;
}

// The clocks since the last tick, from channel 0's status byte and count
// latched together by the read-back command. Mode 2 counts down by one a
// clock and reloads at the tick. Mode 3, which most BIOSes set, counts
// down by two a clock through the whole count twice a tick: with its
// output high in the first half (the tick is its rising edge) and low in
// the second. A count of 0 is the reload value itself.
constexpr uint16_t ClocksSinceTick(uint8_t status, uint16_t count) {
    const uint16_t counted = static_cast<uint16_t>(0u - count);
    constexpr uint8_t kOutputHigh = 0x80;
    const bool squareWave = ((status >> 1) & 3) == 3;  // mode bits 011 or 111
    if (!squareWave) {
        return counted;
    }
    return static_cast<uint16_t>(((status & kOutputHigh) != 0 ? 0 : kClocksPerTick / 2) + counted / 2);
}

// The time in timer clocks since the midnight before the first reading,
// from tick counts and clocks since the tick read together: it carries on
// across midnight and never runs backwards.
struct PitClock {
    uint32_t lastTicks;
    uint32_t dayStart;  // ticks of the days gone by since the first reading
    uint64_t last;

    uint64_t At(uint32_t ticks, uint16_t sinceTick) {
        if (ticks < lastTicks) {
            dayStart += kTicksPerDay;
        }
        lastTicks = ticks;
        const uint64_t now = (static_cast<uint64_t>(dayStart + ticks) << 16) | sinceTick;
        if (now > last) {
            last = now;
        }
        return last;
    }
};

}  // namespace dos
