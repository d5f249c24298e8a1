// PauseMilliseconds on a host that takes time of its own: the curtain
// wipe's 171 pauses of 7 ms keep their 1197 ms however long the host spends
// after each pause ends (drawing a frame, writing to a slow terminal), and
// a key wait or a stalled host starts the schedule afresh.
#include <gtest/gtest.h>

#include <memory>

#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace {

// A clock that moves only when the program lets time pass; each wait ends
// `lateNs` after its deadline, as a host busy drawing when the deadline
// comes would end it. A key wait takes `keyWaitNs` and delivers a space.
class SlowHost final : public pc::Host {
public:
    uint64_t NowNs() override { return now; }
    bool RunUntil(pc::Machine&, uint64_t deadline) override {
        if (deadline > now) now = deadline;
        now += lateNs;
        return true;
    }
    bool AwaitKey(pc::Machine& machine) override {
        now += keyWaitNs;
        pc::PushKey(machine, pc::kKeySpace);
        return true;
    }
    uint64_t now = 0;
    uint64_t lateNs = 0;
    uint64_t keyWaitNs = 0;
};

constexpr uint64_t kMs = pc::kNsPerMs;

struct LateCase {
    uint64_t lateNs;
};

// "300us": the test's name and what a failure prints.
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.lateNs / 1000 << "us"; }

class PauseSchedule : public ::testing::TestWithParam<LateCase> {
protected:
    void SetUp() override { pc::PowerOn(*machine); }
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
};

// However late each pause ends, the 171 pauses end 1197 ms after the first
// began, only the last one's lateness added.
TEST_P(PauseSchedule, WipeKeepsItsLengthWhateverTheHostAdds) {
    SlowHost host;
    host.lateNs = GetParam().lateNs;
    pc::ScopedSession session(*machine, host);
    for (int step = 0; step < 171; ++step) {
        PauseMilliseconds(7);
        // Every pause ends no earlier than its place in the schedule.
        ASSERT_GE(host.now, (step + 1) * 7 * kMs) << "step " << step;
    }
    EXPECT_EQ(host.now, 1197 * kMs + host.lateNs);
}

INSTANTIATE_TEST_SUITE_P(HostLateness, PauseSchedule,
                         ::testing::Values(LateCase{0}, LateCase{300000}, LateCase{3 * kMs}, LateCase{6900000}),
                         ::testing::PrintToStringParamName());

TEST(PauseScheduleRestart, KeyWaitStartsANewSchedule) {
    auto machine = std::make_unique<pc::Machine>();
    pc::PowerOn(*machine);
    SlowHost host;
    host.lateNs = 2 * kMs;
    host.keyWaitNs = 50 * kMs;  // shorter than the lag that would restart it anyway
    pc::ScopedSession session(*machine, host);
    PauseMilliseconds(20);  // due at 20, ends at 22
    WaitForKey();           // ends at 72
    PauseMilliseconds(7);   // the wipe's first step comes a full 7 ms after the key
    EXPECT_EQ(host.now, (72 + 7 + 2) * kMs);
}

TEST(PauseScheduleRestart, StalledHostStartsANewSchedule) {
    auto machine = std::make_unique<pc::Machine>();
    pc::PowerOn(*machine);
    SlowHost host;
    pc::ScopedSession session(*machine, host);
    PauseMilliseconds(7);
    host.now += 1000 * kMs;  // the host stood still for a second
    PauseMilliseconds(7);    // not caught up at once: counted from now
    EXPECT_EQ(host.now, (7 + 1000 + 7) * kMs);
    // A lag within the limit is made up: the pauses it covers return at
    // once, and the schedule goes on where it stood.
    host.now += 50 * kMs;
    for (int i = 0; i < 7; ++i) {
        PauseMilliseconds(7);
        EXPECT_EQ(host.now, (1014 + 50) * kMs) << "pause " << i;
    }
    PauseMilliseconds(7);
    EXPECT_EQ(host.now, (1014 + 8 * 7) * kMs);
}

}  // namespace
