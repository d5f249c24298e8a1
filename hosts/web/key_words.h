// A browser's key presses as the PC keyboard's: the browser's key positions
// (KeyboardEvent.code, named after the USB usages) as PC scan codes, its
// modifier and lock state as the BIOS's shift state, so that the words come
// from the one keyboard table (US layout, whatever the user's layout is).
// `key`, what the browser says was typed, counts only when it names no
// position (an on-screen keyboard). Only keys pressed alone or with Shift
// reach the PC: Ctrl, Alt and Meta combinations are the browser's own
// shortcuts, except Ctrl+Pause and Ctrl+ScrollLock, the PC's Ctrl-Break;
// F11 is the page's fullscreen and F12 the browser's.
#pragma once

#include <stdint.h>

#include "platform/emulated/keyboard.h"

namespace web {

// Modifier and lock states of one key press.
enum KeyModifier : uint32_t {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kMeta = 8,
    kCapsLock = 16,
    kNumLock = 32,
};

// The PC key at the browser's key position; scan code 0 for positions a PC
// keyboard lacks and for the shift and lock keys themselves.
pc::Key PcKeyOf(const char* code);

// Shift, Ctrl and Alt held and the Caps and Num Lock states (Meta has no
// PC counterpart).
pc::ShiftState ShiftStateOf(uint32_t modifiers);

// What a key press is for the PC: the keyboard word (0001h-FFFFh) it
// buffers, Ctrl-Break, or nothing (kNotForThePc: the browser keeps the key).
constexpr int32_t kNotForThePc = 0;
constexpr int32_t kCtrlBreak = 0x10000;
int32_t PcKeyFor(const char* code, const char* key, uint32_t modifiers);

}  // namespace web
