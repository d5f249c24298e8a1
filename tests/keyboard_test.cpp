// The PC keyboard on the emulated machine: the BIOS's table of keyboard
// words with its lock keys and Ctrl-Break, the type-ahead ring, key reads
// with extended keys and the enhanced read's fill-ins, Ctrl-Break at a wait
// and the Ctrl-C that DOS finds while writing.
#include <gtest/gtest.h>

#include <string>

#include "intro/intro.h"
#include "platform/emulated/keyboard.h"
#include "platform/emulated/machine.h"
#include "platform/keyboard.h"
#include "platform/termination.h"
#include "platform/text_stream.h"
#include "recorded_run.h"

using testing_support::Record;
using testing_support::RecordedRun;
using testing_support::WithKeys;

namespace {

// Runs as the emulated program in most of the wait tests. Each wait returns one byte and an
// extended key takes two waits, so a key script must supply four bytes for the run to reach exit
// code 0; f1 and up together are enough.
void ReadFourKeys() {
    for (int i = 0; i < 4; ++i) WaitForKey();
    EndProgram(0);
}

// Reads no keys itself, so a Ctrl+C waiting in the buffer can only be noticed by the console
// output.
void WriteToConsole() {
    static TextStream stream;
    BindStream(stream, "CON");
    OpenStreamForWriting(stream);
    const uint8_t text[] = "hello";
    // The length 5 leaves out the terminating zero that the literal adds to the array.
    WriteString(stream, text, 5);
    WriteLineEnd(stream);
    EndProgram(0);
}

// Collects the first argument of the trace's "key" lines, in order: one byte as two hex digits. An
// extended key therefore shows as two entries, "00" and then its code.
std::vector<std::string> KeysReturned(const RecordedRun& run) {
    std::vector<std::string> keys;
    for (const auto* line : run.Events("key")) keys.push_back(line->args[0]);
    return keys;
}

}  // namespace

TEST(KeyTable, EachRowIsItsOwnKeysAndShiftKeepsTheScanCode) {
    // A row out of place would give another key's scan code. The function
    // keys with Shift, F11 and F12 (85h-8Ch, after the 84-key board's codes)
    // and Ctrl or Alt with many keys have codes of their own; the normal and
    // Shift words keep the key's scan code otherwise.
    for (uint8_t s = 0; s <= pc::kLastScanCode; ++s) {
        const pc::KeyWords& w = pc::kKeyTable[s];
        // F1 to F10 have ten consecutive scan codes; F11 and F12 lie apart from them and need
        // their own comparisons.
        const bool functionKey =
            (s >= pc::scan::kF1 && s < pc::scan::kF1 + 10) || s == pc::scan::kF11 || s == pc::scan::kF12;
        // A word holds the scan code in its high byte and the character in its low byte: 1E61h is
        // key 1Eh with 'a'. F11 and F12 are left out because even their normal words carry other
        // codes.
        if (w.normal != 0 && s != pc::scan::kF11 && s != pc::scan::kF12) {
            EXPECT_EQ(w.normal >> 8, s) << std::hex << int{s};
        }
        if (w.shift != 0 && !functionKey) {
            EXPECT_EQ(w.shift >> 8, s) << std::hex << int{s};
        }
        // The OR is zero only if all three words are zero, so a key that gives nothing alone must
        // give nothing with Shift, Ctrl or Alt either.
        if (w.normal == 0) {
            EXPECT_EQ(w.shift | w.ctrl | w.alt, 0) << "a key without a normal word: " << std::hex << int{s};
        }
    }
    EXPECT_EQ(pc::kKeySpace, pc::kKeyTable[pc::scan::kSpace].normal);  // the headless host's space
}

// BufferedWord picks one word from the key and the shift state; 0 means that nothing goes into the
// buffer. Caps Lock reverses Shift for letters only, so with both the 'a' key gives 1E61h again,
// while the 1 key stays 0231h.
TEST(KeyTable, WordsForShiftStatesAndLocks) {
    struct Case {
        const char* what;
        pc::Key key;
        // The five flags in each row below follow this order; swapping two members would still
        // compile and silently change the cases.
        bool shift, ctrl, alt, caps, num;
        uint16_t word;
    };
    // The second member marks a grey key. Keypad 8 and grey Up share scan code 48h, and only this
    // flag tells them apart.
    const pc::Key a{0x1E, false}, one{0x02, false}, kp8{0x48, false}, kp5{0x4C, false}, up{0x48, true};
    const Case cases[] = {
        {"a", a, false, false, false, false, false, 0x1E61},
        {"Shift+a", a, true, false, false, false, false, 0x1E41},
        {"Caps Lock a", a, false, false, false, true, false, 0x1E41},
        {"Caps Lock Shift+a", a, true, false, false, true, false, 0x1E61},
        {"Caps Lock Ctrl+a", a, false, true, false, true, false, 0x1E01},
        {"Caps Lock leaves 1", one, false, false, false, true, false, 0x0231},
        {"Ctrl+1 gives nothing", one, false, true, false, false, false, 0},
        {"Alt+1", one, false, false, true, false, false, 0x7800},
        {"Alt wins over Ctrl and Shift", a, true, true, true, false, false, 0x1E00},
        {"Ctrl wins over Shift", a, true, true, false, false, false, 0x1E01},
        {"keypad 8", kp8, false, false, false, false, false, 0x4800},
        {"keypad 8 Num Lock", kp8, false, false, false, false, true, 0x4838},
        {"keypad 8 Num Lock Shift", kp8, true, false, false, false, true, 0x4800},
        {"keypad 8 Ctrl", kp8, false, true, false, false, true, 0x8D00},
        {"keypad 8 Alt: a character typed by number begins", kp8, false, false, true, false, false, 0},
        {"keypad 5 keeps F0h", kp5, false, false, false, false, false, 0x4CF0},
        {"grey Up", up, false, false, false, false, false, 0x48E0},
        {"grey Up ignores Num Lock and Shift", up, true, false, false, false, true, 0x48E0},
        {"Ctrl+grey Up", up, false, true, false, false, false, 0x8DE0},
        {"Alt+grey Up", up, false, false, true, false, false, 0x9800},
        {"grey Enter", {0x1C, true}, false, false, false, false, false, 0xE00D},
        {"Alt+grey /", {0x35, true}, false, false, true, false, false, 0xA400},
        {"Alt+[ keeps F0h", {0x1A, false}, false, false, true, false, false, 0x1AF0},
        {"Ctrl+Tab", {0x0F, false}, false, true, false, false, false, 0x9400},
        {"Alt+F12", {0x58, false}, false, false, true, false, false, 0x8C00},
        {"Ctrl alone", {0x1D, false}, false, true, false, false, false, 0},
        {"a grey key the keyboard lacks", {0x10, true}, false, false, false, false, false, 0},
        {"past F12", {0x59, false}, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh state for each case keeps locks and shifts from carrying over to the next.
        pc::ShiftState state;
        state.shift = c.shift, state.ctrl = c.ctrl, state.alt = c.alt, state.capsLock = c.caps, state.numLock = c.num;
        EXPECT_EQ(pc::BufferedWord(c.key, state), c.word) << c.what;
    }
}

// A round trip: KeyOfCharacter finds a key and whether Shift is needed, and BufferedWord must turn
// these back into the same character. 'A' gives scan code 1Eh with Shift, whose word 1E41h has 41h
// in its low byte.
TEST(KeyTable, EveryPrintableCharacterHasItsMainBlockKey) {
    for (int c = 0; c < 256; ++c) {
        uint8_t scan = 0;
        bool shifted = false;
        const bool found = pc::KeyOfCharacter(static_cast<uint8_t>(c), scan, shifted);
        ASSERT_EQ(found, c >= 0x20 && c <= 0x7E) << c;
        if (!found) continue;
        pc::ShiftState state;
        state.shift = shifted;
        EXPECT_EQ(pc::BufferedWord(pc::Key{scan, false}, state) & 0xFF, c) << c;
        // Digits and signs such as '+' are on the keypad too, where Num Lock or the grey flag
        // would matter. Main block codes lie below 37h except for the space bar, hence the second
        // condition.
        EXPECT_TRUE(scan < 0x37 || scan == pc::scan::kSpace) << "not the keypad's: " << c;
    }
}

TEST(KeyTable, CtrlWithScrollLockOrPauseIsBreakAndBuffersNothing) {
    struct Case {
        const char* what;
        pc::Key key;
        bool ctrl;
        bool breaks;
    };
    const Case cases[] = {
        {"Ctrl+Scroll Lock", {pc::scan::kScrollLock, false}, true, true},
        {"Ctrl+Pause", {pc::scan::kScrollLock, true}, true, true},
        {"Scroll Lock", {pc::scan::kScrollLock, false}, false, false},
        {"Ctrl+C", {0x2E, false}, true, false},
    };
    for (const Case& c : cases) {
        pc::Machine m;
        pc::PowerOn(m);
        pc::ShiftState state;
        state.ctrl = c.ctrl;
        pc::PressKey(m, c.key, state);
        EXPECT_EQ(m.dos.breakPending != 0, c.breaks) << c.what;
        uint16_t word = 0;
        // Of the four cases only Ctrl+C leaves a word to pop. Scroll Lock alone neither breaks nor
        // buffers anything.
        EXPECT_EQ(pc::PopKey(m, word), !c.breaks && c.key.scan == 0x2E) << c.what;
    }
}

TEST(KeyBuffer, HoldsFifteenKeysAndDropsTheRest) {
    pc::Machine m;
    pc::PowerOn(m);
    // The words run from 1E61h to 1E6Fh, all different, so the pops below also prove the order.
    for (uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(pc::PushKey(m, static_cast<uint16_t>(0x1E61 + i)));
    // The refused sixteenth key must not overwrite a stored one: the loop below still finds the
    // first fifteen, and then the buffer is empty.
    EXPECT_FALSE(pc::PushKey(m, 0x2064));
    uint16_t word;
    for (uint16_t i = 0; i < 15; ++i) {
        ASSERT_TRUE(pc::PopKey(m, word));
        EXPECT_EQ(word, 0x1E61 + i);
    }
    EXPECT_FALSE(pc::PopKey(m, word));
    EXPECT_TRUE(pc::PushKey(m, 0x2064));  // the ring wraps
    // The key just pushed is still in the buffer, so the flush has something to remove.
    pc::FlushKeys(m);
    EXPECT_FALSE(pc::KeyAvailable(m));
}

TEST(WaitForKey, CharactersAndExtendedKeys) {
    struct Case {
        const char* keys;
        std::vector<std::string> returned;
    };
    // Each row yields exactly four bytes; in the third, Esc and x give one each and F12 gives two.
    // F12 returns 86h, the code in its table word, not its scan code 58h. The last row shows that
    // a comma and a colon can be keys themselves, although the script also uses them as
    // separators.
    const Case cases[] = {
        {"0:a,0:Z,0:space,0:enter", {"61", "5A", "20", "0D"}},
        {"0:f1,0:up", {"00", "3B", "00", "48"}},  // 0, then the scan code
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
    // The words pushed during setup are read before the q typed at 100 ms: two bytes for grey Up,
    // one for Enter, and q fills the fourth wait.
    const RecordedRun run = Record(ReadFourKeys, WithKeys("100:q"), [](pc::Machine& m) {
        pc::PushKey(m, 0x48E0);  // grey cursor up: character E0h
        pc::PushKey(m, 0x1C0D);
    });
    EXPECT_EQ(KeysReturned(run), (std::vector<std::string>{"00", "48", "0D", "71"}));
}

// F0h in the low byte is a fill-in only when the high byte holds a scan code: 1AF0h reads as 00
// and 1A, but 00F0h is returned as the character F0.
TEST(WaitForKey, TheEnhancedReadTurnsFillInsIntoExtendedKeys) {
    const RecordedRun run = Record(ReadFourKeys, WithKeys("100:q"), [](pc::Machine& m) {
        pc::PushKey(m, 0x1AF0);  // Alt+[
        pc::PushKey(m, 0x00F0);  // character F0h typed by its number with Alt
    });
    EXPECT_EQ(KeysReturned(run), (std::vector<std::string>{"00", "1A", "F0", "71"}));
}

TEST(WaitForKey, CtrlBreakEmptiesTheBufferEchoesAndExits255) {
    const RecordedRun run = Record(ReadFourKeys, WithKeys("0:a,0:b,0:ctrl-break"), [](pc::Machine& m) {
        m.text.cursorColumn = 10;
        m.text.cursorRow = 3;
    });
    // The first wait already sees the break: nothing is returned.
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_TRUE(KeysReturned(run).empty());
    // The a and b typed before the break are discarded, not left for a later read.
    EXPECT_FALSE(pc::KeyAvailable(*run.machine));
    EXPECT_EQ(run.console, "^C\r\n");
    EXPECT_EQ(run.standardOutput, "");
    // A cell takes two bytes, the character first, and a row has 80 cells, so row 3 starts at byte
    // 480 and column 10 is at byte 500.
    const uint8_t* row = run.machine->text.cells + 2 * 80 * 3;
    EXPECT_EQ(row[2 * 10], '^');
    EXPECT_EQ(row[2 * 11], 'C');
    // The echo starts at row 3, column 10; its line end then moves the cursor to the start of row
    // 4.
    EXPECT_EQ(run.machine->text.cursorRow, 4);
    EXPECT_EQ(run.machine->text.cursorColumn, 0);
}

TEST(WaitForKey, BreakPressedLaterEndsTheWaitInProgress) {
    const RecordedRun run = Record(ReadFourKeys, WithKeys("0:a,500:ctrl-break"));
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_EQ(KeysReturned(run), (std::vector<std::string>{"61"}));
    // The a ends the first wait and the second is in progress when the break comes; the last trace
    // line at 500 ms shows that the exit follows without delay.
    EXPECT_NEAR(run.trace.back().ms, 500.0, 0.001);
}

TEST(WaitForKey, CtrlBreakAfterAnExtendedKeyComesBeforeItsScanCode) {
    // F1 at the first wait, Ctrl-Break during the wipe: the second wait
    // ends with 255 at once instead of returning F1's scan code.
    const RecordedRun run = Record(RunIntro, WithKeys("2000:f1,3000:ctrl-break"));
    EXPECT_EQ(run.result.exitCode, 255);
    // The 3B that would follow the 00 is never returned, although the second wait has begun.
    EXPECT_EQ(KeysReturned(run), (std::vector<std::string>{"00"}));
    EXPECT_EQ(run.Events("wait-key").size(), 2u);
    // Only the tail is compared because the console also holds the lines the intro has drawn.
    EXPECT_EQ(run.console.substr(run.console.size() - 4), "^C\r\n");
}

// Unlike Ctrl-Break, Ctrl+C sits in the buffer as an ordinary word with character 03h. Output
// finds it there, and exit code 255 shows that the program's own EndProgram(0) is not reached.
TEST(DosConsole, ACtrlCTypedAheadEndsTheProgramAtTheNextWrite) {
    const RecordedRun run = Record(WriteToConsole, capture::Options{}, [](pc::Machine& m) {
        pc::PushKey(m, 0x2E03);  // Ctrl+C
    });
    EXPECT_EQ(run.result.exitCode, 255);
    EXPECT_EQ(run.console, "^C\r\n");  // "hello" never reaches the device
}
