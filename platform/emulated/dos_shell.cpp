// The environment block, the start-up state of the shell and the DOS
// clock's calendar.
#include "platform/emulated/dos_shell.h"

#include <string.h>

#include "platform/emulated/dos_disk.h"

namespace pc {

namespace {

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// The bytes the block's strings take, without the zero after the last.
uint16_t Used(const ShellState& shell) {
    // Ends up as the offset where the next string would start. A block holding only "A=1" gives 4
    // (three characters and their zero), and an empty block gives 0.
    uint16_t at = 0;
    while (at < kEnvironmentBytes && shell.environment[at] != 0) {
        while (at < kEnvironmentBytes && shell.environment[at] != 0) ++at;
        ++at;
    }
    return at;
}

// The offset of the string NAME=..., or kEnvironmentBytes.
uint16_t Find(const ShellState& shell, const uint8_t* name, uint8_t nameLength) {
    uint16_t offset = 0;
    const uint8_t* text = nullptr;
    uint8_t length = 0;
    // NextVariable has already moved `offset` to the following string when the body runs, so `at`
    // keeps the start of the one being compared.
    for (uint16_t at = 0; NextVariable(shell, offset, text, length); at = offset) {
        // The length test keeps the '=' lookup inside the string, and the '=' must come right
        // after the name, so PATH does not match a variable that merely begins with PATH.
        if (length > nameLength && text[nameLength] == '=') {
            // Only the sought name is folded; stored names are already upper case because
            // SetVariable writes them that way.
            uint8_t i = 0;
            while (i < nameLength && Upper(name[i]) == text[i]) ++i;
            if (i == nameLength) return at;
        }
    }
    return kEnvironmentBytes;
}

constexpr uint32_t kCsPerDay = 24u * 60 * 60 * 100;

bool IsLeap(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// `month` must be 1 to 12, as it indexes the table directly.
uint8_t DaysIn(uint16_t year, uint8_t month) {
    static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return static_cast<uint8_t>(kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0));
}

// Days from 01-01-1980.
uint32_t DayNumber(uint16_t year, uint8_t month, uint8_t day) {
    // Whole years, then whole months, then the day counted from zero: 03-01-1980 is 31 + 29 + 1 -
    // 1 = 60.
    uint32_t days = 0;
    for (uint16_t y = 1980; y < year; ++y) days += IsLeap(y) ? 366 : 365;
    for (uint8_t m = 1; m < month; ++m) days += DaysIn(year, m);
    return days + day - 1;
}

// The timer's ticks (1,193,182 Hz / 65,536) since the timeline's start, as
// centiseconds the way DOS counts them: 1800B0h ticks to the day.
uint64_t ElapsedCs(uint64_t nowNs) {
    // Dividing to microseconds first keeps the product within 64 bits; multiplying the nanoseconds
    // directly would overflow after little more than four hours. One second gives 18 whole ticks,
    // which the next line turns into 98 centiseconds.
    const uint64_t ticks = nowNs / 1000 * 1193182 / 65536000000ull;
    return ticks * kCsPerDay / 0x1800B0;
}

}  // namespace

void StartShell(ShellState& shell) {
    memset(&shell, 0, sizeof shell);
    shell.drive = kDriveC;
    shell.directory = kIntroDirectory;
    // COMMAND.COM's own COMSPEC, then AUTOEXEC.BAT's PROMPT and PATH.
    static constexpr char kBoot[] = "COMSPEC=C:\\COMMAND.COM\0PROMPT=$p$g\0PATH=C:\\;C:\\INTRO\0";
    // `sizeof` also counts the literal's own closing zero, which follows the zero after PATH's
    // string and so marks the end of the block.
    memcpy(shell.environment, kBoot, sizeof kBoot);
}

bool NextVariable(const ShellState& shell, uint16_t& offset, const uint8_t*& text, uint8_t& length) {
    if (offset >= kEnvironmentBytes || shell.environment[offset] == 0) return false;
    text = shell.environment + offset;
    uint16_t end = offset;
    while (end < kEnvironmentBytes && shell.environment[end] != 0) ++end;
    length = static_cast<uint8_t>(end - offset);
    offset = static_cast<uint16_t>(end + 1);
    return true;
}

// The result points into the block itself, so a later SetVariable may move or overwrite it.
// `valueLength` is left untouched when the name is not found.
const uint8_t* FindVariable(const ShellState& shell, const char* name, uint8_t& valueLength) {
    const uint8_t nameLength = static_cast<uint8_t>(strlen(name));
    uint16_t at = Find(shell, reinterpret_cast<const uint8_t*>(name), nameLength);
    if (at == kEnvironmentBytes) return nullptr;
    const uint8_t* text = nullptr;
    uint8_t length = 0;
    NextVariable(shell, at, text, length);
    // Takes off the name and the '=': "PROMPT=$p$g" has 11 characters, so its value has 11 - 6 - 1
    // = 4.
    valueLength = static_cast<uint8_t>(length - nameLength - 1);
    return text + nameLength + 1;
}

// All sizes are worked out before the first write, so a refusal leaves the block as it was.
// `value` must not point into the block, since closing the old string's gap shifts the bytes
// before the value is copied.
bool SetVariable(ShellState& shell, const uint8_t* name, uint8_t nameLength, const uint8_t* value,
                 uint8_t valueLength) {
    uint16_t old = Find(shell, name, nameLength);
    uint16_t oldBytes = 0;
    if (old != kEnvironmentBytes) {
        oldBytes = static_cast<uint16_t>(strlen(reinterpret_cast<const char*>(shell.environment + old)) + 1);
    }
    const uint16_t used = Used(shell);
    // The name, '=', the value and a closing zero; an empty value adds nothing, so only the
    // removal below takes place.
    const uint16_t added = valueLength == 0 ? 0 : static_cast<uint16_t>(nameLength + 1 + valueLength + 1);
    // The strings and the zero byte after the last must fit.
    if (used - oldBytes + added + 1 > kEnvironmentBytes) return false;
    if (old != kEnvironmentBytes) {
        // Slides the later strings down over the old one; the ranges can overlap, hence memmove.
        memmove(shell.environment + old, shell.environment + old + oldBytes, used - old - oldBytes);
    }
    uint16_t at = static_cast<uint16_t>(used - oldBytes);
    if (added != 0) {
        for (uint8_t i = 0; i < nameLength; ++i) shell.environment[at++] = Upper(name[i]);
        shell.environment[at++] = '=';
        memcpy(shell.environment + at, value, valueLength);
        at = static_cast<uint16_t>(at + valueLength);
        shell.environment[at++] = 0;
    }
    // Clears what the slide left behind, so that stale bytes are not read as further variables and
    // the block still ends in a zero.
    memset(shell.environment + at, 0, kEnvironmentBytes - at);
    return true;
}

bool IsValidDate(uint16_t year, uint8_t month, uint8_t day) {
    // The month is checked before DaysIn is reached, which keeps its table index in range.
    return year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

uint8_t DayOfWeek(const DosDateTime& moment) {
    // 01-01-1980 was a Tuesday.
    return static_cast<uint8_t>((DayNumber(moment.year, moment.month, moment.day) + 2) % 7);
}

DosDateTime ReadDosClock(const Machine& machine, uint64_t nowNs) {
    // `atZeroCs` is the clock's reading at the timeline's start, in centiseconds since 01-01-1980.
    const uint64_t cs = machine.clock.atZeroCs + ElapsedCs(nowNs);
    uint32_t days = static_cast<uint32_t>(cs / kCsPerDay);
    uint32_t ofDay = static_cast<uint32_t>(cs % kCsPerDay);
    DosDateTime moment{};
    moment.year = 1980;
    while (days >= (IsLeap(moment.year) ? 366u : 365u)) {
        days -= IsLeap(moment.year) ? 366u : 365u;
        ++moment.year;
    }
    moment.month = 1;
    // What remains is a zero-based day of the year: 60 in 1980 loses 31 and then 29, leaving 0 in
    // March, which is 03-01.
    while (days >= DaysIn(moment.year, moment.month)) {
        days -= DaysIn(moment.year, moment.month);
        ++moment.month;
    }
    moment.day = static_cast<uint8_t>(days + 1);
    moment.hundredths = static_cast<uint8_t>(ofDay % 100);
    ofDay /= 100;
    moment.second = static_cast<uint8_t>(ofDay % 60);
    ofDay /= 60;
    moment.minute = static_cast<uint8_t>(ofDay % 60);
    moment.hour = static_cast<uint8_t>(ofDay / 60);
    return moment;
}

void SetDosClock(Machine& machine, const DosDateTime& moment, uint64_t nowNs) {
    // Widened to 64 bits before multiplying, because 32 bits hold only about 497 days of
    // centiseconds.
    const uint64_t cs = uint64_t{DayNumber(moment.year, moment.month, moment.day)} * kCsPerDay +
                        ((moment.hour * 60u + moment.minute) * 60u + moment.second) * 100u + moment.hundredths;
    const uint64_t elapsed = ElapsedCs(nowNs);
    // Stores the reading backdated to the timeline's start, so ReadDosClock gets `moment` back by
    // adding the same elapsed time. The difference is held at 0, as an unsigned subtraction would
    // otherwise wrap to a huge date.
    machine.clock.atZeroCs = cs > elapsed ? cs - elapsed : 0;
}

}  // namespace pc
