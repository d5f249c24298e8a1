// A browser's key presses as the PC keyboard's words (scan code << 8 |
// character) that the BIOS would put in its type-ahead buffer. Keys are
// named as the browser's KeyboardEvent names them: `code` is the physical
// key (read in the US layout, as a PC keyboard's scan codes are), `key` what
// it typed, used only when the browser names no physical key (phone
// keyboards). Only keys pressed alone or with Shift reach the PC: Ctrl, Alt
// and Meta combinations are the browser's own shortcuts, except Ctrl+Pause
// and Ctrl+ScrollLock, the PC's Ctrl-Break.
#pragma once

#include <stdint.h>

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

// What a key press is for the PC: a keyboard word 0001h-FFFFh, Ctrl-Break,
// or nothing (kNotForThePc: the browser keeps the key).
constexpr int32_t kNotForThePc = 0;
constexpr int32_t kCtrlBreak = 0x10000;

int32_t PcKeyFor(const char* code, const char* key, uint32_t modifiers);

}  // namespace web
