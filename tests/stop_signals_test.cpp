// The stop signals' rule: each caught one is recorded and handed on, a
// signal ignored before stays ignored, only the signals asked for are
// taken, and Release puts back exactly what was there.
#include <gtest/gtest.h>
#include <signal.h>

#include "hosts/common/stop_signals.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t handedOn = 0;
void RecordHandedOn(int signal) { handedOn = signal; }
void Earlier(int) {}

void (*HandlerOf(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Each test starts from its own dispositions and leaves the process's.
class StopSignalsTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], nullptr, &saved_[i]);
        for (const int s : kStopSignals) signal(s, Earlier);
        handedOn = 0;
    }
    void TearDown() override {
        stop::Release();
        for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
    }
    struct sigaction saved_[3];
};

TEST_F(StopSignalsTest, RecordsTheFirstCountsEveryOneAndHandsEachOn) {
    stop::Catch(RecordHandedOn);
    EXPECT_EQ(stop::Received(), 0);
    EXPECT_EQ(*stop::Flag(), 0);
    raise(SIGTERM);
    EXPECT_EQ(stop::Received(), SIGTERM);
    EXPECT_EQ(*stop::Flag(), SIGTERM);
    EXPECT_EQ(handedOn, SIGTERM);
    raise(SIGHUP);
    EXPECT_EQ(stop::Received(), SIGTERM);  // the first one stays the reason
    EXPECT_EQ(stop::Count(), 2);
    EXPECT_EQ(handedOn, SIGHUP);
    // A second run in one process starts with nothing received.
    stop::Catch();
    EXPECT_EQ(stop::Received(), 0);
    EXPECT_EQ(stop::Count(), 0);
}

TEST_F(StopSignalsTest, CaughtWithoutRestartSoBlockingCallsReturn) {
    stop::Catch();
    for (const int s : kStopSignals) {
        struct sigaction now {};
        sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_flags & SA_RESTART, 0) << s;
        EXPECT_NE(now.sa_handler, Earlier) << s;
    }
}

TEST_F(StopSignalsTest, OneIgnoredBeforeStaysIgnored) {
    signal(SIGHUP, SIG_IGN);
    stop::Catch();
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    raise(SIGHUP);
    EXPECT_EQ(stop::Received(), 0);
    stop::Release();
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
}

TEST_F(StopSignalsTest, TakesOnlyTheSignalsAskedFor) {
    stop::Catch(RecordHandedOn, stop::kHangUp);
    EXPECT_EQ(HandlerOf(SIGINT), Earlier);
    EXPECT_EQ(HandlerOf(SIGTERM), Earlier);
    raise(SIGHUP);
    EXPECT_EQ(handedOn, SIGHUP);
    EXPECT_EQ(stop::Received(), SIGHUP);
}

TEST_F(StopSignalsTest, ReleasePutsBackTheHandlersInPlaceBefore) {
    signal(SIGTERM, SIG_DFL);
    stop::Catch();
    stop::Release();
    EXPECT_EQ(HandlerOf(SIGINT), Earlier);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGHUP), Earlier);
    stop::Release();  // twice changes nothing
    EXPECT_EQ(HandlerOf(SIGINT), Earlier);
}

}  // namespace
