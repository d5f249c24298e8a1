// This computer's local date and time, for the players on the real clock
// to set the emulated PC's clock from: a PC's battery-backed clock keeps
// the local date and time, which DOS reads when it starts, so DATE, TIME
// and the prompt's $d and $t show today. (The recorder keeps power-on's
// own moment, so its runs are the same on any day.)
#pragma once

#include <stdint.h>
#include <time.h>

namespace player {

struct LocalTime {
    uint16_t year;
    uint8_t month, day, hour, minute, second, hundredths;
};

// False when the computer's clock cannot be read, or its year is one a
// DOS clock cannot hold (before 1980, after 2099): the PC then keeps the
// moment it powers on at, as DOS refuses such a date.
inline bool ReadLocalTime(LocalTime& out) {
    timespec now{};
    tm local{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || localtime_r(&now.tv_sec, &local) == nullptr) return false;
    if (local.tm_year + 1900 < 1980 || local.tm_year + 1900 > 2099) return false;
    out = LocalTime{static_cast<uint16_t>(local.tm_year + 1900),
                    static_cast<uint8_t>(local.tm_mon + 1),
                    static_cast<uint8_t>(local.tm_mday),
                    static_cast<uint8_t>(local.tm_hour),
                    static_cast<uint8_t>(local.tm_min),
                    static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),  // a leap second
                    static_cast<uint8_t>(now.tv_nsec / 10000000)};
    return true;
}

}  // namespace player
