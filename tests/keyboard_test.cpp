// Key reads on the emulated PC: the BIOS type-ahead ring, extended keys,
// Ctrl-Break at a wait and the Ctrl-C that DOS finds while writing.
#include <gtest/gtest.h>

#include <string>

#include "emulated/machine.h"
#include "platform/keyboard.h"
#include "platform/termination.h"
#include "platform/text_stream.h"
#include "recorded_run.h"

using testing_support::Record;
using testing_support::RecordedRun;
using testing_support::WithKeys;

namespace {

void ReadFourKeys() {
    for (int i = 0; i < 4; ++i) WaitForKey();
    EndProgram(0);
}

void WriteToConsole() {
    static TextStream stream;
    BindStream(stream, "CON");
    OpenStreamForWriting(stream);
    const uint8_t text[] = "hello";
    WriteString(stream, text, 5);
    WriteLineEnd(stream);
    EndProgram(0);
}

std::vector<std::string> KeysReturned(const RecordedRun& run) {
    std::vector<std::string> keys;
    for (const auto* line : run.Events("key")) keys.push_back(line->args[0]);
    return keys;
}

}  // namespace

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
    pc::Machine m;
    pc::PowerOn(m);
    for (uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(pc::PushKey(m, static_cast<uint16_t>(0x1E61 + i)));
    EXPECT_FALSE(pc::PushKey(m, 0x2064));
    uint16_t word;
    for (uint16_t i = 0; i < 15; ++i) {
        ASSERT_TRUE(pc::PopKey(m, word));
        EXPECT_EQ(word, 0x1E61 + i);
    }
    EXPECT_FALSE(pc::PopKey(m, word));
    EXPECT_TRUE(pc::PushKey(m, 0x2064));  // the ring wraps
    pc::FlushKeys(m);
    EXPECT_FALSE(pc::KeyAvailable(m));
}

TEST(WaitForKey, CharactersAndExtendedKeys) {
    struct Case {
        const char* keys;
        std::vector<std::string> returned;
    };
    const Case cases[] = {
        {"0:a,0:Z,0:space,0:enter", {"61", "5A", "20", "0D"}},
        {"0:f1,0:up", {"00", "3B", "00", "48"}},   // 0, then the scan code
        {"0:esc,0:f12,0:x", {"1B", "00", "86", "78"}},
        {"5:,,9::,10:1,11:~", {"2C", "3A", "31", "7E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const RecordedRun run = Record(ReadFourKeys, WithKeys(c.keys));
        EXPECT_EQ(run.result.exitCode, 0);
        EXPECT_EQ(KeysReturned(run), c.returned);
    }
}

TEST(WaitForKey, GreyKeysOfTheEnhancedKeyboardReadAsExtended) {
    const RecordedRun run = Record(ReadFourKeys, WithKeys("100:q"), [](pc::Machine& m) {
        pc::PushKey(m, 0x48E0);  // grey cursor up: character E0h
        pc::PushKey(m, 0x1C0D);
    });
    EXPECT_EQ(KeysReturned(run), (std::vector<std::string>{"00", "48", "0D", "71"}));
}

TEST(WaitForKey, CtrlBreakEmptiesTheBufferEchoesAndExits255) {
    const RecordedRun run = Record(ReadFourKeys, WithKeys("0:a,0:b,0:ctrl-break"), [](pc::Machine& m) {
        m.text.cursorColumn = 10;
        m.text.cursorRow = 3;
    });
    // The first wait already sees the break: nothing is returned.
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_TRUE(KeysReturned(run).empty());
    EXPECT_FALSE(pc::KeyAvailable(*run.machine));
    EXPECT_EQ(run.console, "^C\r\n");
    EXPECT_EQ(run.standardOutput, "");
    const uint8_t* row = run.machine->text.cells + 2 * 80 * 3;
    EXPECT_EQ(row[2 * 10], '^');
    EXPECT_EQ(row[2 * 11], 'C');
    EXPECT_EQ(run.machine->text.cursorRow, 4);
    EXPECT_EQ(run.machine->text.cursorColumn, 0);
}

TEST(WaitForKey, BreakPressedLaterEndsTheWaitInProgress) {
    const RecordedRun run = Record(ReadFourKeys, WithKeys("0:a,500:ctrl-break"));
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_EQ(KeysReturned(run), (std::vector<std::string>{"61"}));
    EXPECT_NEAR(run.trace.back().ms, 500.0, 0.001);
}

TEST(DosConsole, ACtrlCTypedAheadEndsTheProgramAtTheNextWrite) {
    const RecordedRun run = Record(WriteToConsole, capture::Options{}, [](pc::Machine& m) {
        pc::PushKey(m, 0x2E03);  // Ctrl+C
    });
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_EQ(run.console, "^C\r\n");  // "hello" never reaches the device
}
