// What COMMAND.COM keeps between the lines typed at its prompt, and the
// DOS clock that DATE and TIME read and set. Part of the machine, so a
// display sees a consistent prompt and a new power-on starts it over.
#pragma once

#include <stdint.h>

namespace pc {

// COMMAND.COM's environment block: its default size, /E:256.
constexpr uint16_t kEnvironmentBytes = 256;

struct ShellState {
    uint8_t drive;      // the current drive, 0 for A (see dos_disk.h)
    uint8_t directory;  // drive C's current directory, in kDirectories
    uint8_t echoOff;    // ECHO OFF: no prompt is shown
    // NAME=value strings, each ending in a zero byte, and a zero byte after
    // the last, as DOS keeps them.
    uint8_t environment[kEnvironmentBytes];
};

// The DOS clock: centiseconds since 01-01-1980 00:00:00.00 at the start of
// the display's timeline; the time of day goes on with the timeline, a
// timer tick (55 ms) at a time.
struct DosClock {
    uint64_t atZeroCs;
};

}  // namespace pc
