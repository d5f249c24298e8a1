// The window's keys: SDL's key positions and modifiers as PC keyboard words,
// the same as the terminal player's and --keys' words for the same key, and
// every mapped position a distinct key of the table.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hosts/capture/capture_options.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/window/sdl_keys.h"
#include "platform/emulated/keyboard.h"

namespace {

// Compares keyboard words reached by separate routes: SDL scancode and modifiers through PcKeyOf,
// ShiftStateOf and BufferedWord, terminal bytes through KeyDecoder, and --keys names through
// KeyWordFor. One table of keys drives all three and expects the same word from each route that
// can type the key. The other tests walk the whole scancode range against the PC key table in both
// directions, and press Ctrl-Break on a powered-on machine.
uint16_t WindowWord(SDL_Scancode code, uint16_t modifiers) {
    return pc::BufferedWord(window::PcKeyOf(code), window::ShiftStateOf(modifiers));
}

// The terminal's bytes for a key, decoded to the end.
std::vector<uint16_t> TerminalWords(const std::string& bytes) {
    term::KeyDecoder decoder;
    std::vector<uint16_t> words;
    uint16_t out[term::KeyDecoder::kMaxWords];
    for (char c : bytes) {
        const uint8_t n = decoder.Feed(static_cast<uint8_t>(c), out);
        // out is filled again by the next Feed, so its words are copied at once; n may be 0 while
        // a sequence is still incomplete.
        words.insert(words.end(), out, out + n);
    }
    // A lone Esc byte could also be the start of a sequence such as the one for Up. Expire tells
    // the decoder that nothing more is coming, so whatever it still holds comes out as words;
    // without it the Esc case would lose its key.
    const uint8_t n = decoder.Expire(out);
    words.insert(words.end(), out, out + n);
    return words;
}

// Each key in the window, and where the terminal player and --keys can type
// it too, there: all give the one word.
TEST(SdlKeys, EachKeyGivesItsWordInTheWindowAndElsewhereAlike) {
    struct Case {
        const char* what;
        SDL_Scancode code;
        uint16_t modifiers;
        uint16_t word;
        const char* terminal;  // nullptr: a terminal sends nothing of its own for it
        const char* keysName;  // nullptr: --keys has no name for it
    };
    // The high byte of a word is mostly the scan code and the low byte the character: 0x1E61 is
    // scan 1E with 'a' (61), and Alt+a keeps the scan but has character 0. Word 0 means the key
    // gives nothing. The cursor key Up (0x48E0) and keypad 8 (0x4800) share a scan code and differ
    // in the low byte. Escape strings followed by a letter or digit that is also a hex digit are
    // split in two, because "\x1Ba" would be read as one longer hex escape.
    const Case cases[] = {
        {"a", SDL_SCANCODE_A, KMOD_NONE, 0x1E61, "a", "a"},
        {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41, "A", "A"},
        {"Caps Lock a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41, "A", "A"},
        {"Caps Lock Shift+a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61, "a", nullptr},
        {"Ctrl+a", SDL_SCANCODE_A, KMOD_RCTRL, 0x1E01, "\x01", nullptr},
        {"Alt+a", SDL_SCANCODE_A, KMOD_LALT, 0x1E00,
         "\x1B"
         "a",
         nullptr},
        {"Ctrl+c", SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03, "\x03", nullptr},
        {"Shift+2", SDL_SCANCODE_2, KMOD_LSHIFT, 0x0340, "@", "@"},
        {"Ctrl+2", SDL_SCANCODE_2, KMOD_LCTRL, 0x0300, nullptr, nullptr},
        {"Ctrl+6", SDL_SCANCODE_6, KMOD_LCTRL, 0x071E, "\x1E", nullptr},
        {"Ctrl+1 gives nothing", SDL_SCANCODE_1, KMOD_LCTRL, 0, nullptr, nullptr},
        {"Alt+0", SDL_SCANCODE_0, KMOD_LALT, 0x8100,
         "\x1B"
         "0",
         nullptr},
        {"Alt+=", SDL_SCANCODE_EQUALS, KMOD_LALT, 0x8300, "\x1B=", nullptr},
        {"Alt+;", SDL_SCANCODE_SEMICOLON, KMOD_LALT, 0x27F0, "\x1B;", nullptr},
        {"Shift+;", SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, 0x273A, ":", ":"},
        {"Shift+8", SDL_SCANCODE_8, KMOD_RSHIFT, 0x092A, "*", "*"},
        {"`", SDL_SCANCODE_GRAVE, KMOD_NONE, 0x2960, "`", "`"},
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B, "\x1B", "esc"},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D, "\r", "enter"},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920, " ", "space"},
        {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00, "\x1B[Z", nullptr},
        {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x0E7F, nullptr, nullptr},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0x3B00, "\x1BOP", "f1"},
        {"Alt+F4", SDL_SCANCODE_F4, KMOD_LALT, 0x6B00, "\x1B[1;3S", nullptr},
        {"Shift+F10", SDL_SCANCODE_F10, KMOD_LSHIFT, 0x5D00, "\x1B[21;2~", nullptr},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, 0x8500, "\x1B[23~", "f11"},
        {"Ctrl+F12", SDL_SCANCODE_F12, KMOD_LCTRL, 0x8A00, "\x1B[24;5~", nullptr},
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0x48E0, "\x1B[A", "up"},
        {"Shift+Down", SDL_SCANCODE_DOWN, KMOD_LSHIFT, 0x50E0, "\x1B[1;2B", nullptr},
        {"Ctrl+Up", SDL_SCANCODE_UP, KMOD_LCTRL, 0x8DE0, "\x1B[1;5A", nullptr},
        {"Alt+Up", SDL_SCANCODE_UP, KMOD_LALT, 0x9800, "\x1B[1;3A", nullptr},
        {"Alt+Left", SDL_SCANCODE_LEFT, KMOD_RALT, 0x9B00, "\x1B[1;3D", nullptr},
        {"Alt+Right", SDL_SCANCODE_RIGHT, KMOD_LALT, 0x9D00, "\x1B[1;3C", nullptr},
        {"Alt+Home", SDL_SCANCODE_HOME, KMOD_LALT, 0x9700, "\x1B[1;3H", nullptr},
        {"Alt+PgUp", SDL_SCANCODE_PAGEUP, KMOD_LALT, 0x9900, "\x1B[5;3~", nullptr},
        {"Ctrl+Insert", SDL_SCANCODE_INSERT, KMOD_LCTRL, 0x92E0, "\x1B[2;5~", nullptr},
        {"Alt+Delete", SDL_SCANCODE_DELETE, KMOD_LALT, 0xA300, "\x1B[3;3~", nullptr},
        {"keypad 8", SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800, nullptr, nullptr},
        {"keypad 8 with Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838, nullptr, nullptr},
        {"keypad 8 with Num Lock and Shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800, nullptr, nullptr},
        {"keypad 5", SDL_SCANCODE_KP_5, KMOD_NONE, 0x4CF0, nullptr, nullptr},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 0x372A, nullptr, nullptr},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0xE02F, nullptr, nullptr},
        {"Ctrl+keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_LCTRL, 0x9500, nullptr, nullptr},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0xE00D, nullptr, nullptr},
        {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0, nullptr, nullptr},
        {"a key the PC lacks", SDL_SCANCODE_F13, KMOD_NONE, 0, nullptr, nullptr},
        {"Pause without Ctrl", SDL_SCANCODE_PAUSE, KMOD_NONE, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowWord(c.code, c.modifiers), c.word) << c.what;
        if (c.terminal != nullptr) {
            // Comparing whole vectors also catches a sequence that decodes to the right word plus
            // stray ones, or to none.
            EXPECT_EQ(TerminalWords(c.terminal), std::vector<uint16_t>{c.word}) << c.what << " in the terminal";
        }
        if (c.keysName != nullptr) {
            uint16_t named = 0;
            // Starts out true so that the check below proves KeyWordFor clears it for an ordinary
            // key, and did not just leave it alone.
            bool ctrlBreak = true;
            EXPECT_TRUE(capture::KeyWordFor(c.keysName, named, ctrlBreak)) << c.what;
            EXPECT_EQ(named, c.word) << c.what << " in --keys";
            EXPECT_FALSE(ctrlBreak);
        }
    }
}

TEST(SdlKeys, EveryPositionIsADistinctKeyOfTheTable) {
    // Scan code and grey flag together identify a key, since a grey key can share its scan code
    // with one on the main block or keypad.
    std::set<std::pair<uint8_t, bool>> seen;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const pc::Key key = window::PcKeyOf(static_cast<SDL_Scancode>(code));
        // Scan 0 is PcKeyOf's answer for a position the PC keyboard lacks, such as F13.
        if (key.scan == 0) continue;
        // insert reports false when the pair is already there, so two SDL positions leading to the
        // same PC key fail here.
        EXPECT_TRUE(seen.insert({key.scan, key.grey}).second) << "SDL scancode " << code;
        // Scroll Lock is let through without a normal word, because it is mapped for the sake of
        // Ctrl-Break.
        const bool breakKey = key.scan == pc::scan::kScrollLock;
        EXPECT_TRUE(breakKey || pc::WordsOf(key).normal != 0) << "SDL scancode " << code << " is no key";
    }
    // And every key of the table can be typed.
    for (uint8_t scan = 1; scan <= pc::kLastScanCode; ++scan) {
        for (bool grey : {false, true}) {
            if (pc::WordsOf(pc::Key{scan, grey}).normal != 0) {
                // int{scan} makes the code print as a number; a uint8_t would go to the stream as
                // a character.
                EXPECT_EQ(seen.count({scan, grey}), 1u) << "no SDL key for " << std::hex << int{scan} << " " << grey;
            }
        }
    }
}

TEST(SdlKeys, CtrlWithPauseOrScrollLockIsCtrlBreak) {
    for (SDL_Scancode code : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
        // A new machine for each key, so a break left pending by Pause cannot make the Scroll Lock
        // round pass.
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        EXPECT_TRUE(pc::PressKey(*m, window::PcKeyOf(code), window::ShiftStateOf(KMOD_LCTRL)));
        EXPECT_NE(m->dos.breakPending, 0) << code;
        // The break has to arrive through breakPending alone, with no key left waiting for the
        // program to read.
        EXPECT_FALSE(pc::KeyAvailable(*m));
    }
}

}  // namespace
