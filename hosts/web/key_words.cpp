// The PC keyboard's words for the browser's key names: the main block's
// keys with their scan codes and their characters alone and with Shift,
// the letters with Caps Lock, the cursor and editing keys and F1-F10 as
// character 0 and the scan code (Shift+F1-F10 as 54h-5Dh), the keypad's
// digits with Num Lock.
#include "hosts/web/key_words.h"

#include <string.h>

namespace web {

namespace {

struct MainKey {
    const char* code;
    uint8_t scan;
    uint8_t normal;
    uint8_t shifted;
};
constexpr MainKey kMainKeys[] = {
    {"Escape", 0x01, 0x1B, 0x1B},     {"Digit1", 0x02, '1', '!'},       {"Digit2", 0x03, '2', '@'},
    {"Digit3", 0x04, '3', '#'},       {"Digit4", 0x05, '4', '$'},       {"Digit5", 0x06, '5', '%'},
    {"Digit6", 0x07, '6', '^'},       {"Digit7", 0x08, '7', '&'},       {"Digit8", 0x09, '8', '*'},
    {"Digit9", 0x0A, '9', '('},       {"Digit0", 0x0B, '0', ')'},       {"Minus", 0x0C, '-', '_'},
    {"Equal", 0x0D, '=', '+'},        {"Backspace", 0x0E, 0x08, 0x08},  {"Tab", 0x0F, 0x09, 0x00},
    {"BracketLeft", 0x1A, '[', '{'},  {"BracketRight", 0x1B, ']', '}'}, {"Enter", 0x1C, 0x0D, 0x0D},
    {"Semicolon", 0x27, ';', ':'},    {"Quote", 0x28, '\'', '"'},       {"Backquote", 0x29, '`', '~'},
    {"Backslash", 0x2B, '\\', '|'},   {"Comma", 0x33, ',', '<'},        {"Period", 0x34, '.', '>'},
    {"Slash", 0x35, '/', '?'},        {"Space", 0x39, ' ', ' '},        {"NumpadDivide", 0x35, '/', '/'},
    {"NumpadMultiply", 0x37, '*', '*'}, {"NumpadSubtract", 0x4A, '-', '-'}, {"NumpadAdd", 0x4E, '+', '+'},
    {"NumpadEnter", 0x1C, 0x0D, 0x0D},
};

// Scan codes of the letters A-Z in the PC keyboard's rows.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys that give character 0 and their scan code; on the keypad with Num
// Lock (or Shift, which inverts it) the digit instead.
struct ExtendedKey {
    const char* code;
    uint8_t scan;
    char keypadDigit;  // 0: not a keypad key
};
constexpr ExtendedKey kExtendedKeys[] = {
    {"Home", 0x47, 0},         {"ArrowUp", 0x48, 0},      {"PageUp", 0x49, 0},   {"ArrowLeft", 0x4B, 0},
    {"ArrowRight", 0x4D, 0},   {"End", 0x4F, 0},          {"ArrowDown", 0x50, 0}, {"PageDown", 0x51, 0},
    {"Insert", 0x52, 0},       {"Delete", 0x53, 0},       {"Numpad7", 0x47, '7'}, {"Numpad8", 0x48, '8'},
    {"Numpad9", 0x49, '9'},    {"Numpad4", 0x4B, '4'},    {"Numpad5", 0x4C, '5'}, {"Numpad6", 0x4D, '6'},
    {"Numpad1", 0x4F, '1'},    {"Numpad2", 0x50, '2'},    {"Numpad3", 0x51, '3'}, {"Numpad0", 0x52, '0'},
    {"NumpadDecimal", 0x53, '.'},
};

int32_t Word(uint8_t scan, uint8_t character) { return scan << 8 | character; }

// A key the browser could not place (an on-screen keyboard): the
// character with the scan code of the US key that types it, or 0.
int32_t ByCharacter(const char* key) {
    if (key == nullptr || key[0] == 0 || key[1] != 0) return kNotForThePc;
    const uint8_t c = static_cast<uint8_t>(key[0]);
    if (c < 0x20 || c > 0x7E) return kNotForThePc;
    if (c >= 'a' && c <= 'z') return Word(kLetterScans[c - 'a'], c);
    if (c >= 'A' && c <= 'Z') return Word(kLetterScans[c - 'A'], c);
    for (const MainKey& k : kMainKeys) {
        if (k.normal == c || k.shifted == c) return Word(k.scan, c);
    }
    return Word(0, c);
}

}  // namespace

int32_t PcKeyFor(const char* code, const char* key, uint32_t modifiers) {
    if (code == nullptr) code = "";
    const bool shift = (modifiers & kShift) != 0;
    if ((modifiers & kCtrl) != 0 && (modifiers & (kAlt | kMeta)) == 0 &&
        (strcmp(code, "Pause") == 0 || strcmp(code, "ScrollLock") == 0)) {
        return kCtrlBreak;
    }
    if ((modifiers & (kCtrl | kAlt | kMeta)) != 0) return kNotForThePc;

    if (strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) {
        const int i = code[3] - 'A';
        const bool upper = shift != ((modifiers & kCapsLock) != 0);
        return Word(kLetterScans[i], static_cast<uint8_t>((upper ? 'A' : 'a') + i));
    }
    if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int n = code[2] == 0 ? code[1] - '0' : (code[1] == '1' && code[2] == '0' && code[3] == 0) ? 10 : 0;
        if (n != 0) return Word(static_cast<uint8_t>(0x3B + (n - 1) + (shift ? 0x19 : 0)), 0);
        return kNotForThePc;  // F11 is the page's, F12 and above the browser's
    }
    for (const ExtendedKey& k : kExtendedKeys) {
        if (strcmp(k.code, code) == 0) {
            if (k.keypadDigit != 0 && ((modifiers & kNumLock) != 0) != shift) {
                return Word(k.scan, static_cast<uint8_t>(k.keypadDigit));
            }
            return Word(k.scan, 0);
        }
    }
    for (const MainKey& k : kMainKeys) {
        if (strcmp(k.code, code) == 0) {
            return Word(k.scan, shift ? k.shifted : k.normal);
        }
    }
    return code[0] == 0 || strcmp(code, "Unidentified") == 0 ? ByCharacter(key) : kNotForThePc;
}

}  // namespace web
