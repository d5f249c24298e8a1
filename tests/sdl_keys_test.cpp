// The window's keys: SDL's key positions and modifiers as PC keyboard words,
// every mapped position a distinct key of the table, and the same key
// giving the same word in the window, the terminal player and --keys.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emulated/keyboard.h"
#include "hosts/capture/capture_options.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/window/sdl_keys.h"

namespace {

uint16_t WindowWord(SDL_Scancode code, uint16_t modifiers) {
    return pc::BufferedWord(display::PcKeyOf(code), display::ShiftStateOf(modifiers));
}

TEST(SdlKeys, EachKeyAndModifierGivesItsWord) {
    struct Case {
        const char* what;
        SDL_Scancode code;
        uint16_t modifiers;
        uint16_t word;
    };
    const Case cases[] = {
        {"a", SDL_SCANCODE_A, KMOD_NONE, 0x1E61},
        {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        {"Caps Lock a", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
        {"Caps Lock Shift+a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
        {"Ctrl+a", SDL_SCANCODE_A, KMOD_RCTRL, 0x1E01},
        {"Alt+a", SDL_SCANCODE_A, KMOD_LALT, 0x1E00},
        {"z", SDL_SCANCODE_Z, KMOD_NONE, 0x2C7A},
        {"Shift+2", SDL_SCANCODE_2, KMOD_LSHIFT, 0x0340},
        {"Ctrl+2", SDL_SCANCODE_2, KMOD_LCTRL, 0x0300},
        {"Ctrl+1 gives nothing", SDL_SCANCODE_1, KMOD_LCTRL, 0},
        {"Alt+0", SDL_SCANCODE_0, KMOD_LALT, 0x8100},
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0xE00D},
        {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
        {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, 0x0E7F},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
        {"`", SDL_SCANCODE_GRAVE, KMOD_NONE, 0x2960},
        {"Alt+;", SDL_SCANCODE_SEMICOLON, KMOD_LALT, 0x27F0},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
        {"Shift+F10", SDL_SCANCODE_F10, KMOD_LSHIFT, 0x5D00},
        {"F12", SDL_SCANCODE_F12, KMOD_NONE, 0x8600},
        {"Ctrl+F12", SDL_SCANCODE_F12, KMOD_LCTRL, 0x8A00},
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, 0x48E0},
        {"Ctrl+Up", SDL_SCANCODE_UP, KMOD_LCTRL, 0x8DE0},
        {"Alt+Up", SDL_SCANCODE_UP, KMOD_LALT, 0x9800},
        {"Alt+Left", SDL_SCANCODE_LEFT, KMOD_RALT, 0x9B00},
        {"Alt+Delete", SDL_SCANCODE_DELETE, KMOD_LALT, 0xA300},
        {"keypad 8", SDL_SCANCODE_KP_8, KMOD_NONE, 0x4800},
        {"keypad 8 with Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x4838},
        {"keypad 8 with Num Lock and Shift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x4800},
        {"keypad 5", SDL_SCANCODE_KP_5, KMOD_NONE, 0x4CF0},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, 0x372A},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, 0xE02F},
        {"Ctrl+keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_LCTRL, 0x9500},
        {"Shift alone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
        {"a key the PC lacks", SDL_SCANCODE_F13, KMOD_NONE, 0},
        {"Pause without Ctrl", SDL_SCANCODE_PAUSE, KMOD_NONE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowWord(c.code, c.modifiers), c.word) << c.what;
    }
}

TEST(SdlKeys, EveryPositionIsADistinctKeyOfTheTable) {
    std::set<std::pair<uint8_t, bool>> seen;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const pc::Key key = display::PcKeyOf(static_cast<SDL_Scancode>(code));
        if (key.scan == 0) continue;
        EXPECT_TRUE(seen.insert({key.scan, key.grey}).second) << "SDL scancode " << code;
        const bool breakKey = key.scan == pc::scan::kScrollLock;
        EXPECT_TRUE(breakKey || pc::WordsOf(key).normal != 0) << "SDL scancode " << code << " is no key";
    }
    // And every key of the table can be typed.
    for (uint8_t scan = 1; scan <= pc::kLastScanCode; ++scan) {
        for (bool grey : {false, true}) {
            if (pc::WordsOf(pc::Key{scan, grey}).normal != 0) {
                EXPECT_EQ(seen.count({scan, grey}), 1u) << "no SDL key for " << std::hex << int{scan} << " " << grey;
            }
        }
    }
}

TEST(SdlKeys, CtrlWithPauseOrScrollLockIsCtrlBreak) {
    for (SDL_Scancode code : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK}) {
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        EXPECT_TRUE(pc::PressKey(*m, display::PcKeyOf(code), display::ShiftStateOf(KMOD_LCTRL)));
        EXPECT_NE(m->dos.breakPending, 0) << code;
        EXPECT_FALSE(pc::KeyAvailable(*m));
    }
}

// The terminal's bytes for a key, decoded to the end.
std::vector<uint16_t> TerminalWords(const std::string& bytes) {
    term::KeyDecoder decoder;
    std::vector<uint16_t> words;
    uint16_t out[term::KeyDecoder::kMaxWords];
    for (char c : bytes) {
        const uint8_t n = decoder.Feed(static_cast<uint8_t>(c), out);
        words.insert(words.end(), out, out + n);
    }
    const uint8_t n = decoder.Expire(out);
    words.insert(words.end(), out, out + n);
    return words;
}

TEST(KeysOfAllHosts, TheSameKeyGivesTheSameWordEverywhere) {
    struct Case {
        const char* what;
        SDL_Scancode code;
        uint16_t modifiers;
        std::string terminal;
        const char* keysName;  // nullptr: --keys has no name for it
    };
    const Case cases[] = {
        {"Up", SDL_SCANCODE_UP, KMOD_NONE, "\x1B[A", "up"},
        {"Alt+Up", SDL_SCANCODE_UP, KMOD_LALT, "\x1B[1;3A", nullptr},
        {"Alt+Right", SDL_SCANCODE_RIGHT, KMOD_LALT, "\x1B[1;3C", nullptr},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, "\x1B[1;5D", nullptr},
        {"Shift+Down", SDL_SCANCODE_DOWN, KMOD_LSHIFT, "\x1B[1;2B", nullptr},
        {"Alt+Home", SDL_SCANCODE_HOME, KMOD_LALT, "\x1B[1;3H", nullptr},
        {"Alt+PgUp", SDL_SCANCODE_PAGEUP, KMOD_LALT, "\x1B[5;3~", nullptr},
        {"Ctrl+Insert", SDL_SCANCODE_INSERT, KMOD_LCTRL, "\x1B[2;5~", nullptr},
        {"F1", SDL_SCANCODE_F1, KMOD_NONE, "\x1BOP", "f1"},
        {"Alt+F4", SDL_SCANCODE_F4, KMOD_LALT, "\x1B[1;3S", nullptr},
        {"F11", SDL_SCANCODE_F11, KMOD_NONE, "\x1B[23~", "f11"},
        {"Shift+F12", SDL_SCANCODE_F12, KMOD_LSHIFT, "\x1B[24;2~", nullptr},
        {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, "\x1B", "esc"},
        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, "\r", "enter"},
        {"space", SDL_SCANCODE_SPACE, KMOD_NONE, " ", "space"},
        {"q", SDL_SCANCODE_Q, KMOD_NONE, "q", "q"},
        {"Shift+;", SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, ":", ":"},
        {"Shift+8", SDL_SCANCODE_8, KMOD_RSHIFT, "*", "*"},
        {"Ctrl+c", SDL_SCANCODE_C, KMOD_LCTRL, "\x03", nullptr},
        {"Ctrl+6", SDL_SCANCODE_6, KMOD_LCTRL, "\x1E", nullptr},
        {"Alt+x", SDL_SCANCODE_X, KMOD_LALT, "\x1Bx", nullptr},
        {"Alt+=", SDL_SCANCODE_EQUALS, KMOD_LALT, "\x1B=", nullptr},
        {"Alt+,", SDL_SCANCODE_COMMA, KMOD_LALT, "\x1B,", nullptr},
    };
    for (const Case& c : cases) {
        const uint16_t word = WindowWord(c.code, c.modifiers);
        ASSERT_NE(word, 0) << c.what;
        EXPECT_EQ(TerminalWords(c.terminal), std::vector<uint16_t>{word}) << c.what;
        if (c.keysName != nullptr) {
            uint16_t named = 0;
            bool ctrlBreak = true;
            ASSERT_TRUE(capture::KeyWordFor(c.keysName, named, ctrlBreak)) << c.what;
            EXPECT_EQ(named, word) << c.what;
            EXPECT_FALSE(ctrlBreak);
        }
    }
}

}  // namespace
