// The emulated PC's clock set from this computer's, for the players on the
// real clock: a PC's battery-backed clock keeps the local date and time,
// which DOS reads when it starts, so DATE, TIME and the prompt's $d and $t
// show today. (The recorder keeps power-on's own moment, so its runs are
// the same on any day.)
#pragma once

#include <time.h>

#include "platform/emulated/dos_shell.h"
#include "platform/emulated/machine.h"

namespace player {

// The local time now as the clock's reading at `nowNs` on the display's
// timeline. A date DOS's calendar lacks (before 1980, after 2099) leaves
// the clock as power-on set it, as DOS refuses such a date.
inline void SetClockToLocalTime(pc::Machine& machine, uint64_t nowNs) {
    timespec now{};
    tm local{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) return;
    const uint16_t year = static_cast<uint16_t>(local.tm_year + 1900);
    const pc::DosDateTime moment{year,
                                 static_cast<uint8_t>(local.tm_mon + 1),
                                 static_cast<uint8_t>(local.tm_mday),
                                 static_cast<uint8_t>(local.tm_hour),
                                 static_cast<uint8_t>(local.tm_min),
                                 static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                                 static_cast<uint8_t>(now.tv_nsec / 10000000)};
    if (local.tm_year + 1900 < 1980 || local.tm_year + 1900 > 2099) return;
    pc::SetDosClock(machine, moment, nowNs);
}

}  // namespace player
