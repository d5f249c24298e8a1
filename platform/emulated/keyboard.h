// The PC keyboard as its BIOS translates it (US layout): for every key, by
// scan code, the keyboard word (scan code << 8 | character) that the
// keyboard interrupt puts into the type-ahead buffer with no shift key, with
// Shift, with Ctrl and with Alt, as an enhanced (101-key) BIOS keeps them;
// the keys sent with the E0h prefix (the cursor and editing block, the
// keypad's / and Enter) have words of their own. Every host turns what it
// is given into a key and shift state and takes the word from here.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace pc {

// The four words of a key. 0: the BIOS buffers nothing for that state.
struct KeyWords {
    uint16_t normal;
    uint16_t shift;
    uint16_t ctrl;
    uint16_t alt;
};

// Which of the four words a key gives. One wins when several shift keys
// are held, as in the BIOS: Alt over Ctrl over Shift.
enum class KeyShift : uint8_t { Normal, Shift, Ctrl, Alt };

// Scan codes 00h-58h, F12 the last.
constexpr uint8_t kLastScanCode = 0x58;

// Indexed by scan code; holes (no key, the shift and lock keys) are all 0.
// Alt with a key that the original 84-key BIOS had no code for is kept
// with the fill-in character F0h, which the enhanced read turns into 00h.
extern const KeyWords kKeyTable[kLastScanCode + 1];

// Scan codes of the keys the hosts name.
namespace scan {
constexpr uint8_t kEscape = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B;  // F1-F10 are 3Bh-44h
constexpr uint8_t kF11 = 0x57, kF12 = 0x58;
constexpr uint8_t kScrollLock = 0x46;
// The cursor and editing keys, on the keypad and grey.
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPageUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPageDown = 0x51, kInsert = 0x52, kDelete = 0x53;
}  // namespace scan

// A key as the keyboard sends it: its scan code and whether the E0h prefix
// came first (a grey key: the cursor and editing block beside the keypad,
// the keypad's / and Enter, and the Pause key with Ctrl, which is Break).
struct Key {
    uint8_t scan;
    bool grey;
};

// The shift keys held and the lock states.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool capsLock = false;
    bool numLock = false;
};

// The winner of the held shift keys.
KeyShift ShiftOf(const ShiftState& state);

// The four words of `key`; all 0 for a key the table lacks.
KeyWords WordsOf(Key key);

// The word the BIOS buffers when `key` is pressed in `state`: Caps Lock
// swaps the normal and Shift words of the letters, Num Lock those of the
// keypad's digit keys. 0 when it buffers nothing (a shift or lock key, Ctrl
// or Alt with a key that has no code for it, Alt with a keypad digit, which
// starts a character typed by its number).
uint16_t BufferedWord(Key key, const ShiftState& state);

// Ctrl with Scroll Lock's key (46h; Pause sends it with E0h when Ctrl is
// held) is Ctrl-Break: the BIOS buffers nothing and signals the break.
bool IsCtrlBreak(Key key, const ShiftState& state);

// The main-block key that types printable ASCII `character` (20h-7Eh), and
// whether it takes Shift. False for any other byte.
bool KeyOfCharacter(uint8_t character, uint8_t& scan, bool& shifted);

// What the enhanced read (INT 16h AH=10h) returns for a buffered word: the
// fill-in character F0h becomes 00h (a word with scan code 0 is a character
// typed by its number, F0h included, and stays as it is).
uint16_t EnhancedReadWord(uint16_t buffered);

// The keyboard interrupt's work for a key press: Ctrl-Break, or the key's
// word into the type-ahead buffer (dropped, as the BIOS drops it, when the
// buffer is full). False when nothing reached the machine.
bool PressKey(Machine& machine, Key key, const ShiftState& state);

}  // namespace pc
