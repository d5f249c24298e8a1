// The DOS clock's calendar and ticks, and the environment block's room:
// what DATE, TIME, SET and the prompt rest on.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>

#include "platform/emulated/dos_shell.h"
#include "platform/emulated/machine.h"

namespace {

std::string Text(const pc::DosDateTime& t) {
    char text[40];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%02u", unsigned{t.year}, unsigned{t.month},
             unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute}, unsigned{t.second}, unsigned{t.hundredths});
    return text;
}

constexpr uint64_t kNsPerSecond = 1000000000;

TEST(DosClock, RunsOnWithTheTimelineAcrossDaysMonthsAndYears) {
    struct Case {
        pc::DosDateTime set;
        uint64_t setAtNs, readAtNs;
        const char* reads;
    };
    const Case cases[] = {
        // A timer tick is 54.9 ms: the hundredths move by 5 or 6.
        {{1993, 12, 22, 22, 34, 0, 0}, 0, 54 * pc::kNsPerMs, "1993-12-22 22:34:00.00"},
        {{1993, 12, 22, 22, 34, 0, 0}, 0, 55 * pc::kNsPerMs, "1993-12-22 22:34:00.05"},
        {{1993, 12, 22, 22, 34, 0, 0}, 0, 111 * pc::kNsPerMs, "1993-12-22 22:34:00.10"},
        // Set later on the timeline: only the time since then counts.
        {{2027, 1, 4, 3, 42, 10, 55}, 3600 * kNsPerSecond, 3600 * kNsPerSecond, "2027-01-04 03:42:10.55"},
        {{1999, 12, 31, 23, 59, 59, 90}, 0, kNsPerSecond, "2000-01-01 00:00:00.88"},
        {{2000, 2, 28, 23, 59, 59, 0}, 0, 2 * kNsPerSecond, "2000-02-29 00:00:00.97"},
        {{2099, 2, 28, 23, 59, 59, 0}, 0, 2 * kNsPerSecond, "2099-03-01 00:00:00.97"},
        {{1980, 1, 31, 12, 0, 0, 0}, 0, 0, "1980-01-31 12:00:00.00"},
        // A day of the timeline later: the PC's timer is a little faster
        // than DOS's 1800B0h ticks a day.
        {{2028, 2, 28, 12, 0, 0, 0}, 0, 86400 * kNsPerSecond, "2028-02-29 12:00:00.10"},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        pc::SetDosClock(*m, c.set, c.setAtNs);
        EXPECT_EQ(Text(pc::ReadDosClock(*m, c.readAtNs)), c.reads) << Text(c.set);
    }
}

TEST(DosClock, CalendarOfDosDates) {
    struct Case {
        uint16_t year;
        uint8_t month, day;
        bool valid;
        int dayOfWeek;  // 0 Sunday
    };
    const Case cases[] = {
        {1980, 1, 1, true, 2},    {1979, 12, 31, false, -1}, {2099, 12, 31, true, 4},  {2100, 1, 1, false, -1},
        {2000, 2, 29, true, 2},   {1996, 2, 29, true, 4},    {1993, 2, 29, false, -1}, {1993, 4, 31, false, -1},
        {1993, 13, 1, false, -1}, {1993, 0, 1, false, -1},   {1993, 1, 0, false, -1},  {2027, 1, 4, true, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pc::IsValidDate(c.year, c.month, c.day), c.valid)
            << c.year << "-" << int{c.month} << "-" << int{c.day};
        if (c.valid) {
            EXPECT_EQ(pc::DayOfWeek(pc::DosDateTime{c.year, c.month, c.day, 0, 0, 0, 0}), c.dayOfWeek) << c.year;
        }
    }
}

bool Set(pc::ShellState& shell, const std::string& name, const std::string& value) {
    return pc::SetVariable(shell, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint8_t>(name.size()),
                           reinterpret_cast<const uint8_t*>(value.data()), static_cast<uint8_t>(value.size()));
}

std::string Listing(const pc::ShellState& shell) {
    std::string all;
    uint16_t offset = 0;
    const uint8_t* text = nullptr;
    uint8_t length = 0;
    while (pc::NextVariable(shell, offset, text, length)) all += std::string(text, text + length) + ";";
    return all;
}

TEST(Environment, FillsItsBlockToTheLastByteAndNoFurther) {
    pc::ShellState shell;
    pc::StartShell(shell);
    const std::string boot = "COMSPEC=C:\\COMMAND.COM;PROMPT=$p$g;PATH=C:\\;C:\\INTRO;";
    EXPECT_EQ(Listing(shell), boot);
    // The boot's strings take 53 bytes with their zeros, and the block's
    // last zero one more: 202 are left, NAME= and the value's zero 3.
    const size_t room = pc::kEnvironmentBytes - 53 - 1 - 3;
    EXPECT_FALSE(Set(shell, "A", std::string(room - 126, 'y') + std::string(126 + 1, 'x')));
    EXPECT_EQ(Listing(shell), boot);
    ASSERT_TRUE(Set(shell, "A", std::string(room - 100, 'x')));
    ASSERT_TRUE(Set(shell, "b", std::string(100 - 3, 'y')));  // B= and a zero
    EXPECT_EQ(shell.environment[pc::kEnvironmentBytes - 1], 0);
    EXPECT_FALSE(Set(shell, "C", "1"));
    // Replacing one frees its room first; the new value goes last.
    EXPECT_TRUE(Set(shell, "a", "short"));
    EXPECT_EQ(Listing(shell), boot + "B=" + std::string(97, 'y') + ";A=short;");
    EXPECT_TRUE(Set(shell, "A", ""));
    EXPECT_TRUE(Set(shell, "COMSPEC", ""));
    EXPECT_EQ(Listing(shell), "PROMPT=$p$g;PATH=C:\\;C:\\INTRO;B=" + std::string(97, 'y') + ";");
    uint8_t length = 0;
    EXPECT_EQ(pc::FindVariable(shell, "COMSPEC", length), nullptr);
    ASSERT_NE(pc::FindVariable(shell, "PATH", length), nullptr);
    EXPECT_EQ(length, 12);
}

}  // namespace
