// The portable DOS runtime on a scripted DOS: the failures only real DOS
// gives (a file not found, a full disk, a failed close), what a file does
// differently from a device, and the order of Ctrl-Break, kept scan codes
// and typed keys at the key waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_dos.h"
#include "platform/keyboard.h"
#include "platform/runtime/runtime_state.h"
#include "platform/termination.h"
#include "platform/text_stream.h"

using fake::FakeDos;
using fake::RunToEnd;

namespace {

// Shared at namespace scope because the programs handed to RunToEnd are plain functions or lambdas
// without captures, which cannot carry a stream of their own. Each program that uses it binds it
// first: the 103 case below closes right after binding and expects a stream that is not open,
// although the case before it left this one open for reading.
TextStream file;

// Bind, open for writing, one line, close, each followed by its check.
void WriteOneLine() {
    BindStream(file, "OUT.TXT");
    OpenStreamForWriting(file);
    // The pair is the address a failure is reported at, "at 0001:0001" here. The second number
    // differs at each check, so the report tells which of the three ended the program.
    CheckStream({0x0001, 0x0001});
    const uint8_t text[] = "hello";
    // The length leaves out the literal's closing zero byte.
    WriteString(file, text, 5);
    WriteLineEnd(file);
    CheckStream({0x0001, 0x0002});
    CloseStream(file);
    CheckStream({0x0001, 0x0003});
    // Reached only when all three checks pass, so exit code 0 means that no step failed.
    EndProgram(0);
}

void WaitTimes() {
    // The count comes from the scripted DOS because a plain function takes no arguments; the test
    // sets it before the run.
    for (int i = 0; i < fake::Bound().waitsToMake; ++i) WaitForKey();
    EndProgram(0);
}

}  // namespace

TEST(DosRuntimeStreams, DosFailuresEndTheProgramWithTheirNumber) {
    struct Case {
        const char* what;
        void (*script)(FakeDos&);
        int code;
        const char* report;
        std::vector<std::string> calls;  // nothing more reaches DOS after the failure
    };
    // The scripts leave characterDevice at its default, under which the line end already pushes
    // the text, so a failed write shows at the second check. The full disk sets no DOS error: 3 of
    // the 7 bytes are taken, and the short count alone gives 101.
    const Case cases[] = {
        {"access denied at the open",
         [](FakeDos& d) { d.openError = 5; },
         5,
         "Runtime error 005 at 0001:0001.\r\n",
         {"open OUT.TXT w error 5"}},
        {"too many open files",
         [](FakeDos& d) { d.openError = 4; },
         4,
         "Runtime error 004 at 0001:0001.\r\n",
         {"open OUT.TXT w error 4"}},
        {"a write error at the line end's push",
         [](FakeDos& d) { d.writeError = 29; },
         29,
         "Runtime error 029 at 0001:0002.\r\n",
         {"open OUT.TXT w 5", "write 5 hello\r\n"}},
        {"a full disk: fewer bytes written",
         [](FakeDos& d) { d.writeLimit = 3; },
         101,
         "Runtime error 101 at 0001:0002.\r\n",
         {"open OUT.TXT w 5", "write 5 hello\r\n"}},
        {"a failed close",
         [](FakeDos& d) { d.closeError = 6; },
         6,
         "Runtime error 006 at 0001:0003.\r\n",
         {"open OUT.TXT w 5", "write 5 hello\r\n", "close 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDos dos;
        c.script(dos);
        EXPECT_EQ(RunToEnd(dos, WriteOneLine), c.code);
        EXPECT_EQ(dos.standardOutput, c.report);
        EXPECT_EQ(dos.calls, c.calls);
    }
}

// On a device the line end pushes "hello" CR LF at once, so the second check finds error 29. For a
// file the bytes stay in the buffer, the second check passes, and the push made by the close fails
// at the third.
TEST(DosRuntimeStreams, ADeviceIsWrittenAtTheLineEndAFileAtTheClose) {
    // The one write fails: which check finds it says when it was made.
    struct Case {
        bool device;
        const char* report;
    };
    const Case cases[] = {
        {true, "Runtime error 029 at 0001:0002.\r\n"},
        {false, "Runtime error 029 at 0001:0003.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device ? "device" : "file");
        FakeDos dos;
        dos.characterDevice = c.device;
        dos.writeError = 29;
        EXPECT_EQ(RunToEnd(dos, WriteOneLine), 29);
        EXPECT_EQ(dos.standardOutput, c.report);
    }
    FakeDos dos;
    dos.characterDevice = false;
    EXPECT_EQ(RunToEnd(dos, WriteOneLine), 0);
    // A successful run to a file makes the same calls as one to a device, so this list cannot show
    // when the write was made; the failing writes above do that.
    EXPECT_EQ(dos.calls, (std::vector<std::string>{"open OUT.TXT w 5", "write 5 hello\r\n", "close 5"}));
}

TEST(DosRuntimeStreams, AFailedPushStopsTheRestOfTheWrite) {
    FakeDos dos;
    dos.characterDevice = false;
    // Less than the 128-byte buffer, so the first push already falls short.
    dos.writeLimit = 100;
    EXPECT_EQ(RunToEnd(dos,
                       [] {
                           BindStream(file, "OUT.TXT");
                           OpenStreamForWriting(file);
                           uint8_t text[300];
                           for (int i = 0; i < 300; ++i) text[i] = static_cast<uint8_t>('a' + i % 26);
                           WriteString(file, text, 300);
                           CheckStream({0x0002, 0x0001});
                           EndProgram(0);
                       }),
              101);
    // The buffer filled once (128 bytes) and its push fell short: the
    // other 172 bytes never reach DOS.
    ASSERT_EQ(dos.calls.size(), 2u);
    // The call is recorded with all the bytes it was asked to write, not the 100 accepted: 8
    // characters of prefix and 128 of text.
    EXPECT_EQ(dos.calls[1].size(), std::string("write 5 ").size() + 128);
}

TEST(DosRuntimeStreams, ReopeningClosesTheOpenHandleFirst) {
    FakeDos dos;
    EXPECT_EQ(RunToEnd(dos,
                       [] {
                           BindStream(file, "CON");
                           OpenStreamForWriting(file);
                           const uint8_t text[] = "unfinished";
                           // There is no line end, so these ten bytes are still in the buffer when
                           // the stream is opened again. Reopening has to push them through handle
                           // 5 and close it before handle 6 is opened.
                           WriteString(file, text, 10);
                           OpenStreamForReading(file);
                           CheckStream({0, 0});
                           EndProgram(0);
                       }),
              0);
    EXPECT_EQ(dos.calls, (std::vector<std::string>{"open CON w 5", "write 5 unfinished", "close 5", "open CON r 6"}));
}

// Writing gives 105 both on a stream never opened and on one open for reading; closing a stream
// that is not open gives 103.
TEST(DosRuntimeStreams, StateErrorsAreRecordedWithoutCallingDos) {
    struct Case {
        void (*program)();
        int code;
    };
    const Case cases[] = {
        {[] {
             BindStream(file, "CON");
             const uint8_t text[] = "x";
             WriteString(file, text, 1);
             CheckStream({0, 0});
             EndProgram(0);
         },
         105},
        {[] {
             BindStream(file, "CON");
             OpenStreamForReading(file);
             WriteLineEnd(file);
             CheckStream({0, 0});
             EndProgram(0);
         },
         105},
        {[] {
             BindStream(file, "CON");
             CloseStream(file);
             CheckStream({0, 0});
             EndProgram(0);
         },
         103},
    };
    for (const Case& c : cases) {
        FakeDos dos;
        EXPECT_EQ(RunToEnd(dos, c.program), c.code);
        // Searching backwards from position 0 matches only at the start, so this is a prefix test.
        // The one open for reading may appear, but no write or close.
        for (const std::string& call : dos.calls) EXPECT_EQ(call.rfind("open", 0), 0u) << call;
    }
}

TEST(DosRuntimeKeys, KeyWordsBecomeCharactersAndKeptScanCodes) {
    struct Case {
        uint16_t word;
        uint8_t character;
        uint8_t pendingScan;
    };
    // The low byte is the character and the high byte the scan code. A low byte of 0, or of E0h
    // with a scan code beside it, marks a key without a character: 48E0h keeps 48h, while 00E0h
    // has no scan code and stays character E0h.
    const Case cases[] = {
        {0x1E61, 0x61, 0},  // a
        {0x3920, 0x20, 0},  // space
        {0x3B00, 0, 0x3B},  // F1
        {0x8600, 0, 0x86},  // F12, from the enhanced read only
        {0x8D00, 0, 0x8D},  // Ctrl+Up
        {0x48E0, 0, 0x48},  // grey Up as the enhanced read gives it
        {0xE00D, 0x0D, 0},  // grey Enter
        {0x00E0, 0xE0, 0},  // Alt+224 on the keypad: a character
        {0x0000, 0, 0},     // the word Ctrl-Break leaves
    };
    for (const Case& c : cases) {
        const runtime::KeyRead read = runtime::DecodeKeyWord(c.word);
        EXPECT_EQ(read.character, c.character) << std::hex << c.word;
        EXPECT_EQ(read.pendingScan, c.pendingScan) << std::hex << c.word;
    }
    // No word gives both a character and a kept scan code.
    for (uint32_t word = 0; word <= 0xFFFF; ++word) {
        const runtime::KeyRead read = runtime::DecodeKeyWord(static_cast<uint16_t>(word));
        ASSERT_TRUE(read.character == 0 || read.pendingScan == 0) << std::hex << word;
    }
}

TEST(DosRuntimeKeys, CtrlBreakComesBeforeKeptScanCodesAndTypedKeys) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int breakBeforeWait;
        int breakDuringRead;
        int waits;
        int code;
        std::vector<uint8_t> returned;
        int reads;
    };
    // Both break fields count from 1, and 0 means no break. F1 takes one read for two waits: the
    // first returns 0 and keeps 3Bh, the second returns 3Bh without asking DOS. A break before
    // that second wait wins over the kept code, so only the 0 is returned.
    const Case cases[] = {
        {"F1 ends both waits", {0x3B00}, 0, 0, 2, 0, {0x00, 0x3B}, 1},
        {"F1, then Ctrl-Break before the second wait", {0x3B00}, 2, 0, 2, 255, {0x00}, 1},
        {"Ctrl-Break before the first wait, keys typed ahead", {0x1E61, 0x3B00}, 1, 0, 2, 255, {}, 0},
        {"Ctrl-Break during the read", {0x1E61}, 0, 1, 2, 255, {}, 1},
        {"a grey key, then a character", {0x48E0, 0x2D78}, 0, 0, 3, 0, {0x00, 0x48, 0x78}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDos dos;
        dos.keys.assign(c.keys.begin(), c.keys.end());
        dos.breakBeforeWait = c.breakBeforeWait;
        dos.breakDuringRead = c.breakDuringRead;
        dos.waitsToMake = c.waits;
        EXPECT_EQ(RunToEnd(dos, WaitTimes), c.code);
        EXPECT_EQ(dos.returned, c.returned);
        EXPECT_EQ(dos.reads, c.reads);
        if (c.code == 255) {
            // The buffer is emptied, the flag cleared, "^C" CR LF written.
            EXPECT_TRUE(dos.keys.empty());
            EXPECT_FALSE(dos.breakFlag);
            EXPECT_EQ(dos.echo, "^C\r\n");
            // Ctrl-Break ends the program with 255 but without a runtime error line; its "^C" goes
            // out by the separate echo path.
            EXPECT_EQ(dos.standardOutput, "");
        } else {
            EXPECT_EQ(dos.echo, "");
        }
    }
}
