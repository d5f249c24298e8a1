// The DOS build's clock from the 8254 timer: the clocks since the tick from
// a latched status and count in both modes the BIOS may leave channel 0
// in, walked through a whole tick against the clocks that really passed,
// and the clock across ticks, midnight and a stale read.
#include "platform/dos/pit_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Status bytes as the read-back command returns them for channel 0 as the
// BIOS programs it (both bytes of the count, binary): mode in bits 3-1,
// the output pin in bit 7.
constexpr uint8_t kMode2 = 0x34;
constexpr uint8_t kMode3 = 0x36;
constexpr uint8_t kMode3Alias = 0x3E;  // mode bits 111 are mode 3 too
constexpr uint8_t kOutputHigh = 0x80;

// What the 8254 shows `clocks` (0-65535) after the tick, counting down from
// 65536 (loaded as 0).
struct Latched {
    uint8_t status;
    uint16_t count;
};

Latched Mode2At(uint32_t clocks) {
    // The count reloads at the tick and drops by one a clock; the output
    // pulses low for the last clock before the reload.
    const uint16_t count = static_cast<uint16_t>(65536 - clocks);
    return {static_cast<uint8_t>(kMode2 | (count == 1 ? 0 : kOutputHigh)), count};
}

Latched Mode3At(uint32_t clocks, uint8_t mode) {
    // Down by two a clock through the count in each half, output high in
    // the first.
    const uint32_t half = clocks % 32768;
    const uint16_t count = static_cast<uint16_t>(65536 - 2 * half);
    return {static_cast<uint8_t>(mode | (clocks < 32768 ? kOutputHigh : 0)), count};
}

TEST(DosPitClockTest, ClocksSinceTheTickInBothModesForEveryClockOfATick) {
    for (uint32_t clocks = 0; clocks < 65536; ++clocks) {
        const Latched two = Mode2At(clocks);
        ASSERT_EQ(dos::ClocksSinceTick(two.status, two.count), clocks) << "mode 2 at " << clocks;
        for (uint8_t mode : {kMode3, kMode3Alias}) {
            const Latched three = Mode3At(clocks, mode);
            ASSERT_EQ(dos::ClocksSinceTick(three.status, three.count), clocks) << "mode 3 at " << clocks;
        }
    }
}

TEST(DosPitClockTest, MillisecondsInTimerClocks) {
    EXPECT_EQ(dos::MillisecondsToClocks(0), 0u);
    EXPECT_EQ(dos::MillisecondsToClocks(7), 8352u);    // 8352.27
    EXPECT_EQ(dos::MillisecondsToClocks(20), 23863u);  // 23863.64
    EXPECT_EQ(dos::MillisecondsToClocks(100), 119318u);
    EXPECT_EQ(dos::MillisecondsToClocks(65535), 78195182u);  // 78195182.4
}

TEST(DosPitClockTest, TheClockRunsOnAcrossTicksAndMidnightAndNeverBack) {
    dos::PitClock clock{};
    EXPECT_EQ(clock.At(10, 100), 10u * 65536 + 100);
    EXPECT_EQ(clock.At(11, 5), 11u * 65536 + 5);
    // Midnight: the BIOS counts from 0 again after 1800AFh.
    const uint64_t beforeMidnight = clock.At(dos::kTicksPerDay - 1, 65000);
    EXPECT_EQ(beforeMidnight, uint64_t{dos::kTicksPerDay - 1} * 65536 + 65000);
    EXPECT_EQ(clock.At(0, 200), uint64_t{dos::kTicksPerDay} * 65536 + 200);
    EXPECT_EQ(clock.At(2, 0), uint64_t{dos::kTicksPerDay + 2} * 65536);
    // A reading older than the last one keeps the clock where it was.
    EXPECT_EQ(clock.At(2, 0), uint64_t{dos::kTicksPerDay + 2} * 65536);
    const uint64_t later = clock.At(2, 900);
    EXPECT_EQ(clock.At(2, 800), later);
}

}  // namespace
