// The DOS runtime's text streams on the emulated PC: buffering, the state
// errors, a recorded failure holding, and the run-time error report.
#include <gtest/gtest.h>

#include <string>

#include "platform/termination.h"
#include "platform/text_stream.h"
#include "recorded_run.h"

using testing_support::Record;
using testing_support::RecordedRun;

namespace {

// Every program here shares this stream, so each binds it anew before its first open.
TextStream stream;

// CheckStream takes the two words that a report prints as its address, so {0, 1} and {0, 2} tell
// which check ended the run. AFailureHoldsUntilItsCheck runs this program too and relies on the
// order bind, open, write, line end, close: a call added or moved shifts the operation it makes
// fail.
void LongLine() {
    BindStream(stream, "con");  // device names ignore case
    OpenStreamForWriting(stream);
    CheckStream({0, 1});
    uint8_t text[200];
    for (int i = 0; i < 200; ++i) text[i] = static_cast<uint8_t>('A' + i % 26);
    WriteString(stream, text, 200);
    WriteLineEnd(stream);
    CloseStream(stream);
    CheckStream({0, 2});
    EndProgram(0);
}

// The second close finds the stream no longer open and records 103, but the program runs on until
// CheckStream. In the address 00AB:1234 only the first half needs leading zeros, which shows the
// padding.
void CloseTwice() {
    BindStream(stream, "CON");
    OpenStreamForReading(stream);
    CloseStream(stream);
    CloseStream(stream);
    CheckStream({0x00AB, 0x1234});
    EndProgram(0);
}

// The stream is open, though only for reading, so the write records 105 and not 103. CheckStream
// ends the run with that code and EndProgram(0) is not reached.
void WriteWhileReading() {
    BindStream(stream, "CON");
    OpenStreamForReading(stream);
    const uint8_t text[] = "x";
    WriteString(stream, text, 1);
    CheckStream({0x0001, 0x00FF});
    EndProgram(0);
}

void ReopenForWriting() {
    BindStream(stream, "CON");
    OpenStreamForReading(stream);
    CheckStream({0, 0});
    OpenStreamForWriting(stream);  // closes the read open first
    CheckStream({0, 0});
    const uint8_t text[] = "ok";
    WriteString(stream, text, 2);
    WriteLineEnd(stream);
    CloseStream(stream);
    CheckStream({0, 0});
    EndProgram(0);
}

void OpenMissingFile() {
    BindStream(stream, "PICTURE.DAT");
    OpenStreamForReading(stream);
    CheckStream({0x0002, 0x0010});
    EndProgram(0);
}

void CreateFile() {
    BindStream(stream, "OUT.TXT");
    OpenStreamForWriting(stream);
    CheckStream({0x0002, 0x0020});
    EndProgram(0);
}

// Gives one string for each console push, its bytes as hex text, so two characters stand for a
// byte. An event without arguments gives an empty string and still counts.
std::vector<std::string> Pushes(const RecordedRun& run) {
    std::vector<std::string> out;
    for (const auto* line : run.Events("con")) out.push_back(line->args.empty() ? "" : line->args[0]);
    return out;
}

}  // namespace

TEST(TextStream, BuffersUpTo128BytesAndPushesAtTheLineEnd) {
    const RecordedRun run = Record(LongLine);
    EXPECT_EQ(run.result.exitCode, 0);
    const std::vector<std::string> pushes = Pushes(run);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].size(), 2u * 128);
    // The 200 bytes fill the 128-byte buffer once and leave 72, which go out with CR and LF: 128 +
    // 72 + 2 = 202.
    EXPECT_EQ(pushes[1].size(), 2u * (72 + 2));
    EXPECT_EQ(pushes[1].substr(pushes[1].size() - 4), "0D0A");
    EXPECT_EQ(run.console.size(), 202u);
}

TEST(TextStream, FailuresEndTheProgramWithTheReport) {
    struct Case {
        void (*program)();
        uint8_t code;
        std::string report;
    };
    const Case cases[] = {
        {CloseTwice, 103, "Runtime error 103 at 00AB:1234.\r\n"},
        {WriteWhileReading, 105, "Runtime error 105 at 0001:00FF.\r\n"},
        {OpenMissingFile, 2, "Runtime error 002 at 0002:0010.\r\n"},
        {CreateFile, 5, "Runtime error 005 at 0002:0020.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const RecordedRun run = Record(c.program);
        EXPECT_EQ(run.result.exitCode, c.code);
        EXPECT_EQ(run.standardOutput, c.report);
        EXPECT_EQ(run.console, c.report);  // standard output is the console
        EXPECT_EQ(run.trace.back().event, "exit");
    }
}

TEST(TextStream, ReopeningForWritingClosesTheReadOpenFirst) {
    const RecordedRun run = Record(ReopenForWriting);
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.console, "ok\r\n");
}

TEST(TextStream, AFailureHoldsUntilItsCheck) {
    capture::Options options;
    options.failConsoleOp = 3;  // bind, open, then the write
    const RecordedRun run = Record(LongLine, options);
    // Op 3 is the 200-byte write: it fails, the line end and close do nothing.
    EXPECT_EQ(run.result.exitCode, 5);
    EXPECT_EQ(Pushes(run).size(), 1u);  // only the report
    const auto streams = run.Events("stream");
    // The calls after the failure are still traced, each with the held code 5, so the list keeps
    // its full length.
    ASSERT_EQ(streams.size(), 5u);
    EXPECT_EQ(streams[3]->args, (std::vector<std::string>{"line-end", "5"}));
    EXPECT_EQ(streams[4]->args, (std::vector<std::string>{"close", "5"}));
}
