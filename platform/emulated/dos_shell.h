// COMMAND.COM's state between lines: the environment that SET, PATH and
// PROMPT keep, the current drive and directory, and the DOS clock that DATE,
// TIME and the prompt's $d and $t read.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace pc {

// The shell as the start-up screen leaves it: COMSPEC from the boot,
// PROMPT and PATH from AUTOEXEC.BAT, ECHO on, and C:\INTRO current (the
// screen's CD \INTRO).
void StartShell(ShellState& shell);

// The value of the variable `name` (upper case, as SET keeps names) and
// its length; nullptr when there is none.
const uint8_t* FindVariable(const ShellState& shell, const char* name, uint8_t& valueLength);

// NAME=value as SET makes it: the name in upper case, any old value removed
// and the new one put at the end; an empty value only removes it. False,
// and nothing changes, when the block has no room for it (DOS's "Out of
// environment space").
bool SetVariable(ShellState& shell, const uint8_t* name, uint8_t nameLength, const uint8_t* value, uint8_t valueLength);

// The variables in their order, for SET's listing: the string at `offset`
// (0 first) and the offset of the next; false after the last.
bool NextVariable(const ShellState& shell, uint16_t& offset, const uint8_t*& text, uint8_t& length);

struct DosDateTime {
    uint16_t year;  // 1980-2099
    uint8_t month, day, hour, minute, second, hundredths;
};

// The clock at `nowNs` on the display's timeline, as DOS reads it: its
// hundredths move on with the timer's ticks.
DosDateTime ReadDosClock(const Machine& machine, uint64_t nowNs);

// Sets the clock so that it reads `moment` at `nowNs`.
void SetDosClock(Machine& machine, const DosDateTime& moment, uint64_t nowNs);

// 0 for Sunday.
uint8_t DayOfWeek(const DosDateTime& moment);

// A day DOS's calendar has: 01-01-1980 to 12-31-2099.
bool IsValidDate(uint16_t year, uint8_t month, uint8_t day);

}  // namespace pc
