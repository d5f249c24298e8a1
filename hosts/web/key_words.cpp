// The browser's key positions mapped to the PC keyboard's scan codes (set
// 1), the grey keys marked as the keyboard marks them with E0h; the words
// themselves are the keyboard table's.
#include "hosts/web/key_words.h"

#include <string.h>

namespace web {

namespace {

// The scan code alone does not tell keys apart: Numpad8 and ArrowUp are both 48h, and only `grey`
// separates them.
struct BrowserKey {
    const char* code;
    uint8_t scan;
    bool grey;
};

// Searched from the top by exact name, so a name must appear once. No row may use scan code 0,
// which PcKeyOf returns for a name it does not find.
constexpr BrowserKey kBrowserKeys[] = {
    {"Escape", 0x01, false},
    {"Digit1", 0x02, false},
    {"Digit2", 0x03, false},
    {"Digit3", 0x04, false},
    {"Digit4", 0x05, false},
    {"Digit5", 0x06, false},
    {"Digit6", 0x07, false},
    {"Digit7", 0x08, false},
    {"Digit8", 0x09, false},
    {"Digit9", 0x0A, false},
    {"Digit0", 0x0B, false},
    {"Minus", 0x0C, false},
    {"Equal", 0x0D, false},
    {"Backspace", 0x0E, false},
    {"Tab", 0x0F, false},
    {"KeyQ", 0x10, false},
    {"KeyW", 0x11, false},
    {"KeyE", 0x12, false},
    {"KeyR", 0x13, false},
    {"KeyT", 0x14, false},
    {"KeyY", 0x15, false},
    {"KeyU", 0x16, false},
    {"KeyI", 0x17, false},
    {"KeyO", 0x18, false},
    {"KeyP", 0x19, false},
    {"BracketLeft", 0x1A, false},
    {"BracketRight", 0x1B, false},
    {"Enter", 0x1C, false},
    {"KeyA", 0x1E, false},
    {"KeyS", 0x1F, false},
    {"KeyD", 0x20, false},
    {"KeyF", 0x21, false},
    {"KeyG", 0x22, false},
    {"KeyH", 0x23, false},
    {"KeyJ", 0x24, false},
    {"KeyK", 0x25, false},
    {"KeyL", 0x26, false},
    {"Semicolon", 0x27, false},
    {"Quote", 0x28, false},
    {"Backquote", 0x29, false},
    {"Backslash", 0x2B, false},
    {"KeyZ", 0x2C, false},
    {"KeyX", 0x2D, false},
    {"KeyC", 0x2E, false},
    {"KeyV", 0x2F, false},
    {"KeyB", 0x30, false},
    {"KeyN", 0x31, false},
    {"KeyM", 0x32, false},
    {"Comma", 0x33, false},
    {"Period", 0x34, false},
    {"Slash", 0x35, false},
    {"NumpadMultiply", 0x37, false},
    {"Space", 0x39, false},
    {"F1", 0x3B, false},
    {"F2", 0x3C, false},
    {"F3", 0x3D, false},
    {"F4", 0x3E, false},
    {"F5", 0x3F, false},
    {"F6", 0x40, false},
    {"F7", 0x41, false},
    {"F8", 0x42, false},
    {"F9", 0x43, false},
    {"F10", 0x44, false},
    {"ScrollLock", 0x46, false},
    {"Numpad7", 0x47, false},
    {"Numpad8", 0x48, false},
    {"Numpad9", 0x49, false},
    {"NumpadSubtract", 0x4A, false},
    {"Numpad4", 0x4B, false},
    {"Numpad5", 0x4C, false},
    {"Numpad6", 0x4D, false},
    {"NumpadAdd", 0x4E, false},
    {"Numpad1", 0x4F, false},
    {"Numpad2", 0x50, false},
    {"Numpad3", 0x51, false},
    {"Numpad0", 0x52, false},
    {"NumpadDecimal", 0x53, false},
    {"IntlBackslash", 0x56, false},  // the 102nd key of ISO keyboards
    {"NumpadEnter", 0x1C, true},
    {"NumpadDivide", 0x35, true},
    {"Home", 0x47, true},
    {"ArrowUp", 0x48, true},
    {"PageUp", 0x49, true},
    {"ArrowLeft", 0x4B, true},
    {"ArrowRight", 0x4D, true},
    {"End", 0x4F, true},
    {"ArrowDown", 0x50, true},
    {"PageDown", 0x51, true},
    {"Insert", 0x52, true},
    {"Delete", 0x53, true},
    {"Pause", 0x46, true},  // what Pause sends with Ctrl held: Break
};

// A key the browser could not place (an on-screen keyboard): the US key
// that types the character, with Shift if it takes it.
int32_t ByCharacter(const char* key) {
    // Takes exactly one byte: names such as "Enter" and characters of several UTF-8 bytes are
    // refused. The tests run left to right, so key[1] is not read when the string is empty.
    if (key == nullptr || key[0] == 0 || key[1] != 0) return kNotForThePc;
    uint8_t scan = 0;
    // Shift comes from the character looked up, not from the browser's modifiers, which are not
    // passed in: "A" asks for Shift whatever the on-screen keyboard reported.
    pc::ShiftState state;
    if (!pc::KeyOfCharacter(static_cast<uint8_t>(key[0]), scan, state.shift)) return kNotForThePc;
    return pc::BufferedWord(pc::Key{scan, false}, state);
}

}  // namespace

// Null and unknown names both end in scan code 0, the value PcKeyFor tests to choose its fallback.
pc::Key PcKeyOf(const char* code) {
    if (code != nullptr) {
        for (const BrowserKey& k : kBrowserKeys) {
            if (strcmp(k.code, code) == 0) return pc::Key{k.scan, k.grey};
        }
    }
    return pc::Key{0, false};
}

// Meta is dropped here, so a caller that cares must test `modifiers` itself, as PcKeyFor does. For
// example, 17 (kShift + kCapsLock) sets shift and capsLock and clears the rest.
pc::ShiftState ShiftStateOf(uint32_t modifiers) {
    pc::ShiftState state;
    state.shift = (modifiers & kShift) != 0;
    state.ctrl = (modifiers & kCtrl) != 0;
    state.alt = (modifiers & kAlt) != 0;
    state.capsLock = (modifiers & kCapsLock) != 0;
    state.numLock = (modifiers & kNumLock) != 0;
    return state;
}

int32_t PcKeyFor(const char* code, const char* key, uint32_t modifiers) {
    const pc::Key pcKey = PcKeyOf(code);
    const pc::ShiftState state = ShiftStateOf(modifiers);
    // Must come before the next test, which turns away everything held with Ctrl and so would
    // swallow Ctrl-Break too.
    if ((modifiers & kMeta) == 0 && pc::IsCtrlBreak(pcKey, state)) return kCtrlBreak;
    // Shift and the locks are not in the mask: 33 (kShift + kNumLock) passes, 6 (kCtrl + kAlt)
    // does not.
    if ((modifiers & (kCtrl | kAlt | kMeta)) != 0) return kNotForThePc;
    if (pcKey.scan == 0) {
        // A position that has a name but no row stays with the browser even if it types a
        // character: "NumpadEqual" with key "=" gives kNotForThePc, while an empty code with "="
        // goes to ByCharacter.
        const bool unplaced = code == nullptr || code[0] == 0 || strcmp(code, "Unidentified") == 0;
        return unplaced ? ByCharacter(key) : kNotForThePc;
    }
    if (pcKey.scan == pc::scan::kF11 || pcKey.scan == pc::scan::kF12) return kNotForThePc;
    // Ctrl, Alt and Meta are ruled out by now, so only Shift and the two locks can still influence
    // the word.
    return pc::BufferedWord(pcKey, state);
}

}  // namespace web
