// The whole run of the intro on the emulated PC, checked through its
// operation trace against an expected trace built here from first
// principles, plus the failure, Ctrl-Break and type-ahead paths.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "credits/credits_pieces.h"
#include "expected_run.h"
#include "intro/intro.h"
#include "intro/picture_assets.h"
#include "recorded_run.h"

using testing_support::ExpectCleanRunTracing;
using testing_support::ExpectedRun;
using testing_support::Hex;
using testing_support::HexBytes;
using testing_support::Line;
using testing_support::Record;
using testing_support::RecordedRun;
using testing_support::TraceLine;
using testing_support::WithKeys;

namespace {

bool AllBlack(const pc::Machine& m) {
    for (uint8_t v : m.dac.entries) {
        if (v != 0) return false;
    }
    return true;
}

}  // namespace

TEST(IntroRun, TraceIsExactlyTheTwentyThreeSteps) {
    pc::Machine dos;
    pc::BootToDosPrompt(dos);
    const std::vector<std::string> expected = ExpectedRun(dos.dac.entries);
    const RecordedRun run = Record(RunIntro);
    ExpectCleanRunTracing(run, expected);
}

TEST(IntroRun, EndsInTextModeWithTheDefaultColoursAndAVisibleCursor) {
    const RecordedRun run = Record(RunIntro);
    const pc::Machine& m = *run.machine;
    pc::Machine fresh;
    pc::PowerOn(fresh);
    EXPECT_EQ(m.mode, pc::VideoMode::Text80);
    EXPECT_EQ(m.text.rows, 25);
    EXPECT_EQ(m.text.fontHeight, 16);
    EXPECT_EQ(m.text.cursorStart, 7);
    EXPECT_EQ(m.text.cursorEnd, 7);
    EXPECT_EQ(0, memcmp(m.dac.entries, fresh.dac.entries, 768));
}

TEST(IntroRun, PacingOfFadesAndWipe) {
    const RecordedRun run = Record(RunIntro);
    // Unpaced fades: each block write waits for the previous one to reach
    // the screen at a 70 Hz refresh, so steps are a refresh apart. A line is
    // stamped as its write begins, before that wait: the first gaps are
    // shorter.
    const auto writes = run.Events("dac-write");
    ASSERT_EQ(writes.size(), 125u);
    for (int fade : {0, 1, 3, 4}) {
        for (int step = 3; step < 25; ++step) {
            const double gap = writes[25 * fade + step]->ms - writes[25 * fade + step - 1]->ms;
            EXPECT_NEAR(gap, 1000.0 / 70, 0.002) << "fade " << fade << " step " << step;
        }
    }
    // The paced fade and the wipe keep their own pace: 20 ms after each of
    // 25 steps, 7 ms before each of 171.
    std::vector<double> wipe;
    int paced = 0;
    for (const TraceLine* p : run.Events("pause")) {
        if (p->args[0] == "7") wipe.push_back(p->ms);
        if (p->args[0] == "20") ++paced;
    }
    EXPECT_EQ(paced, 25);
    ASSERT_EQ(wipe.size(), 171u);
    EXPECT_NEAR(wipe.back() - wipe.front(), 170 * 7.0, 0.002);
    for (int step = 2; step < 25; ++step) {
        EXPECT_NEAR(writes[25 * 2 + step]->ms - writes[25 * 2 + step - 1]->ms, 20.0, 0.002);
    }
}

// A failed console operation ends the run at once with the report, its
// code as exit code, the 80x50 screen and a black palette.
TEST(IntroRun, ConsoleFailureEndsTheRunWithTheReport) {
    struct Case {
        uint32_t failingOp;
        const char* op;
        const char* lastBeforeCheck;  // a failure recorded holds: the line end does nothing
        size_t linesDrawn;
    };
    const Case cases[] = {
        {2, "open-read", "open-read", 0}, {3, "open-write", "open-write", 0},
        {4, "write", "line-end", 0},     // line 1's text
        {5, "line-end", "line-end", 0},  // line 1's push fails: nothing reaches the device
        {7, "line-end", "line-end", 1},   {186, "close", "close", 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op + std::string(" #") + std::to_string(c.failingOp));
        capture::Options options;
        options.failConsoleOp = c.failingOp;
        const RecordedRun run = Record(RunIntro, options);
        ASSERT_EQ(run.result.end, pc::RunEnd::Program);
        EXPECT_EQ(run.result.exitCode, 5);
        ASSERT_GE(run.trace.size(), 3u);
        const size_t n = run.trace.size();
        EXPECT_EQ(Line(run.trace[n - 1]), "exit 5");
        EXPECT_EQ(run.trace[n - 2].event, "con");  // the report
        EXPECT_EQ(Line(run.trace[n - 3]), "check 5");
        EXPECT_EQ(Line(run.trace[n - 4]), std::string("stream ") + c.lastBeforeCheck + " 5");
        EXPECT_EQ(run.Events("wait-key").size(), 1u);
        const std::string& out = run.standardOutput;
        ASSERT_EQ(out.size(), 33u);
        EXPECT_EQ(out.substr(0, 21), "Runtime error 005 at ");
        EXPECT_EQ(out.substr(21, 5), "0003:");
        EXPECT_EQ(out.substr(30), ".\r\n");
        // The report reaches the console after the lines drawn so far.
        EXPECT_EQ(run.console.substr(run.console.size() - out.size()), out);
        EXPECT_EQ(run.Events("con").size(), c.linesDrawn + 1);
        EXPECT_EQ(run.machine->text.rows, 50);
        EXPECT_EQ(run.machine->text.cursorStart, 0x20);
        EXPECT_TRUE(AllBlack(*run.machine));
        if (c.failingOp == 2) {
            EXPECT_TRUE(run.Events("stream").size() == 2);  // bind, the failed open
        }
    }
}

TEST(IntroRun, CtrlBreakAtEitherWaitExitsWith255LeavingTheScreen) {
    {
        // Pressed during the opening fade, it ends the first wait.
        const RecordedRun run = Record(RunIntro, WithKeys("10:ctrl-break"));
        EXPECT_EQ(run.result.exitCode, 255);
        EXPECT_EQ(run.machine->mode, pc::VideoMode::Graphics320);
        EXPECT_EQ(run.Events("wait-key").size(), 1u);
        EXPECT_EQ(run.Events("key").size(), 0u);
        EXPECT_EQ(run.console, "^C\r\n");
        EXPECT_EQ(run.standardOutput, "");
        EXPECT_EQ(run.Events("store").size(), 64000u);  // no wipe
    }
    {
        const RecordedRun run = Record(RunIntro, WithKeys("2000:a,6000:ctrl-break"));
        EXPECT_EQ(run.result.exitCode, 255);
        EXPECT_EQ(run.machine->mode, pc::VideoMode::Text80);
        EXPECT_EQ(run.machine->text.rows, 50);
        EXPECT_EQ(run.machine->text.cursorStart, 0x20);
        EXPECT_EQ(run.Events("wait-key").size(), 2u);
        EXPECT_NEAR(run.trace.back().ms, 6000.0, 0.001);
        EXPECT_EQ(run.console.substr(run.console.size() - 4), "^C\r\n");
        EXPECT_EQ(run.Events("textmode").size(), 1u);
    }
}

TEST(IntroRun, KeysTypedAheadSatisfyTheWaitsAtOnce) {
    // Two keys during the picture's fade-in: neither wait stops.
    const RecordedRun run = Record(RunIntro, WithKeys("800:a,900:b"));
    EXPECT_EQ(run.result.exitCode, 0);
    std::vector<const TraceLine*> waits = run.Events("wait-key");
    std::vector<const TraceLine*> keys = run.Events("key");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->args[0], "61");
    EXPECT_EQ(keys[1]->args[0], "62");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(waits[i]->ms, keys[i]->ms);
    EXPECT_EQ(run.Events("store").size(), 64000u + 68400u);
}

TEST(IntroRun, AnExtendedKeyAtTheFirstWaitAlsoEndsTheSecond) {
    const RecordedRun run = Record(RunIntro, WithKeys("2000:f1"));
    EXPECT_EQ(run.result.exitCode, 0);
    const auto keys = run.Events("key");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->args[0], "00");
    EXPECT_EQ(keys[1]->args[0], "3B");
    EXPECT_NEAR(keys[0]->ms, 2000.0, 0.001);
    const auto waits = run.Events("wait-key");
    EXPECT_EQ(waits[1]->ms, keys[1]->ms);
}

TEST(IntroRun, NoKeyMeansTheWaitNeverEnds) {
    const RecordedRun run = Record(RunIntro, WithKeys("2000:a"));
    EXPECT_TRUE(run.stuck);
    EXPECT_EQ(run.result.end, pc::RunEnd::Abandoned);
    EXPECT_EQ(run.Events("wait-key").size(), 2u);
}

TEST(IntroRun, StartedInAGraphicsModeTheFirstCaptureSeesTextColours) {
    const RecordedRun run =
        Record(RunIntro, capture::Options{}, [](pc::Machine& m) { pc::SetMode(m, pc::VideoMode::Graphics320); });
    EXPECT_EQ(run.result.exitCode, 0);
    pc::Machine text;
    pc::PowerOn(text);
    const auto writes = run.Events("dac-write");
    EXPECT_EQ(writes[0]->args[0], HexBytes(text.dac.entries, 768));
}
