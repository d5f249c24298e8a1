// The terminal's key sequences (xterm and its followers, the Linux console,
// rxvt's numbered keys) decoded into PC keyboard words.
#include "hosts/terminal/key_decoder.h"

#include "hosts/terminal/cp437.h"

namespace term {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint16_t kEscWord = 0x011B;

// Scan codes of the letters A-Z in the PC keyboard's rows.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan codes of the printable ASCII characters 20h-7Eh on the US layout,
// shifted or not; letters are filled in from kLetterScans.
constexpr uint8_t kPrintableScans[0x5F] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // 20h-2Fh
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 30h-3Fh
    0x03, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,     // 40h-4Fh
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // 50h-5Fh
    0x29, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,     // 60h-6Fh
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x1A, 0x2B, 0x1B, 0x29,        // 70h-7Eh
};

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint8_t LetterScan(uint8_t c) { return kLetterScans[(c | 0x20) - 'a']; }

uint16_t PrintableWord(uint8_t c) {
    return Word(IsLetter(c) ? LetterScan(c) : kPrintableScans[c - 0x20], c);
}

// 00h-1Fh and 7Fh as the PC keys that type them.
uint16_t ControlWord(uint8_t c) {
    switch (c) {
        case 0x00: return Word(0x03, 0x00);  // Ctrl+2 (Ctrl+Space in a terminal)
        case 0x08: return Word(0x0E, 0x08);  // Backspace on terminals that send ^H
        case 0x09: return Word(0x0F, 0x09);  // Tab
        case 0x0D: return Word(0x1C, 0x0D);  // Enter: CR with ICRNL off
        case 0x1B: return kEscWord;
        case 0x1C: return Word(0x2B, 0x1C);  // Ctrl+Backslash
        case 0x1D: return Word(0x1B, 0x1D);  // Ctrl+]
        case 0x1E: return Word(0x07, 0x1E);  // Ctrl+6
        case 0x1F: return Word(0x0C, 0x1F);  // Ctrl+-
        case 0x7F: return Word(0x0E, 0x08);  // Backspace as most terminals send it
        default: return Word(kLetterScans[c - 1], c);  // Ctrl+A..Ctrl+Z, Ctrl-J for LF
    }
}

// ESC before a letter or a digit-row key: the terminal's Meta, the PC's Alt,
// which buffers character 0 and a scan code (78h-83h for the digit row).
uint16_t AltWord(uint8_t c) {
    if (IsLetter(c)) return Word(LetterScan(c), 0);
    if (c >= '1' && c <= '9') return Word(static_cast<uint8_t>(0x78 + (c - '1')), 0);
    if (c == '0') return Word(0x81, 0);
    if (c == '-') return Word(0x82, 0);
    if (c == '=') return Word(0x83, 0);
    return 0;
}

enum class Modifier : uint8_t { None, Shift, Ctrl, Alt };

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4). A PC key word
// has room for one modifier; as the BIOS does, Alt wins over Ctrl over Shift.
Modifier ModifierOf(uint32_t parameter) {
    if (parameter < 2 || parameter > 16) return Modifier::None;
    const uint32_t bits = parameter - 1;
    if (bits & 2) return Modifier::Alt;
    if (bits & 4) return Modifier::Ctrl;
    if (bits & 1) return Modifier::Shift;
    return Modifier::None;
}

// The cursor and editing block: Shift changes nothing, Ctrl and Alt have
// codes of their own.
struct GreyKey {
    uint8_t plain, ctrl, alt;
};
constexpr GreyKey kHome{0x47, 0x77, 0x97}, kUp{0x48, 0x8D, 0x98}, kPageUp{0x49, 0x84, 0x99},
    kLeft{0x4B, 0x73, 0x9B}, kRight{0x4D, 0x74, 0x9D}, kEnd{0x4F, 0x75, 0x9F}, kDown{0x50, 0x91, 0xA0},
    kPageDown{0x51, 0x76, 0xA1}, kInsert{0x52, 0x92, 0xA2}, kDelete{0x53, 0x93, 0xA3};

uint16_t Grey(const GreyKey& key, Modifier m) {
    return Word(m == Modifier::Ctrl ? key.ctrl : m == Modifier::Alt ? key.alt : key.plain, 0);
}

// F1-F10 are 3Bh-44h, with Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h; F11
// and F12 came later and sit at 85h-8Ch.
uint16_t Function(uint8_t n, Modifier m) {
    if (n <= 10) {
        const uint8_t offset = m == Modifier::Alt ? 0x2D : m == Modifier::Ctrl ? 0x23 : m == Modifier::Shift ? 0x19 : 0;
        return Word(static_cast<uint8_t>(0x3A + n + offset), 0);
    }
    const uint8_t base = n == 11 ? 0x85 : 0x86;
    const uint8_t offset = m == Modifier::Alt ? 6 : m == Modifier::Ctrl ? 4 : m == Modifier::Shift ? 2 : 0;
    return Word(static_cast<uint8_t>(base + offset), 0);
}

// The key of a final byte shared by CSI and SS3: the cursor keys, Home and
// End, F1-F4. 0 for others.
uint16_t LetterKey(uint8_t final, Modifier m) {
    switch (final) {
        case 'A': return Grey(kUp, m);
        case 'B': return Grey(kDown, m);
        case 'C': return Grey(kRight, m);
        case 'D': return Grey(kLeft, m);
        case 'H': return Grey(kHome, m);
        case 'F': return Grey(kEnd, m);
        case 'P': return Function(1, m);
        case 'Q': return Function(2, m);
        case 'R': return Function(3, m);
        case 'S': return Function(4, m);
        default: return 0;
    }
}

// CSI n ~ (VT220 numbering, with rxvt's 7 and 8 for Home and End).
uint16_t TildeKey(uint32_t n, Modifier m) {
    switch (n) {
        case 1: case 7: return Grey(kHome, m);
        case 2: return Grey(kInsert, m);
        case 3: return Grey(kDelete, m);
        case 4: case 8: return Grey(kEnd, m);
        case 5: return Grey(kPageUp, m);
        case 6: return Grey(kPageDown, m);
        case 11: case 12: case 13: case 14: case 15: return Function(static_cast<uint8_t>(n - 10), m);
        case 17: case 18: case 19: case 20: case 21: return Function(static_cast<uint8_t>(n - 11), m);
        case 23: case 24: return Function(static_cast<uint8_t>(n - 12), m);
        default: return 0;
    }
}

}  // namespace

uint16_t KeyDecoder::FinishCsi(uint8_t final) const {
    // Parameters: decimal numbers between ';'. Private markers (<=>?) and
    // intermediates belong to reports, not keys.
    uint32_t parameters[2] = {0, 0};
    uint8_t index = 0;
    for (uint8_t i = 2; i < length_; ++i) {
        const uint8_t c = sequence_[i];
        if (c >= '0' && c <= '9') {
            if (index < 2 && parameters[index] < 1000) parameters[index] = parameters[index] * 10 + (c - '0');
        } else if (c == ';') {
            ++index;
        } else {
            return 0;
        }
    }
    const Modifier m = ModifierOf(parameters[1]);
    if (final == '~') return TildeKey(parameters[0], m);
    if (final == 'Z') return Word(0x0F, 0);  // Shift+Tab
    return LetterKey(final, m);
}

uint16_t KeyDecoder::FinishSs3(uint8_t final) const {
    // Some terminals put the modifier straight after the O: ESC O 5 P.
    uint32_t modifier = 0;
    for (uint8_t i = 2; i < length_; ++i) {
        modifier = modifier * 10 + (sequence_[i] - '0');
    }
    return LetterKey(final, ModifierOf(modifier));
}

uint8_t KeyDecoder::Restart(uint8_t byte, uint16_t (&out)[kMaxWords], uint8_t count) {
    length_ = 0;
    overlong_ = false;
    utf8Needed_ = 0;
    if (byte == kEsc) {
        sequence_[0] = byte;
        length_ = 1;
    } else if (byte < 0x20 || byte == 0x7F) {
        out[count++] = ControlWord(byte);
    } else if (byte < 0x80) {
        out[count++] = PrintableWord(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        utf8Value_ = byte & 0x1F;
        utf8Needed_ = utf8Length_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8Value_ = byte & 0x0F;
        utf8Needed_ = utf8Length_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8Value_ = byte & 0x07;
        utf8Needed_ = utf8Length_ = 3;
    }
    // Anything else (a stray continuation byte, C0h, C1h, F5h-FFh) is no
    // character and is dropped.
    return count;
}

uint8_t KeyDecoder::Feed(uint8_t byte, uint16_t (&out)[kMaxWords]) {
    if (utf8Needed_ != 0) {
        if ((byte & 0xC0) != 0x80) {
            return Restart(byte, out, 0);  // the character was cut short: dropped
        }
        utf8Value_ = utf8Value_ << 6 | (byte & 0x3F);
        if (--utf8Needed_ != 0) return 0;
        constexpr uint32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
        uint8_t character;
        if (utf8Value_ >= kShortest[utf8Length_] && UnicodeToCp437(utf8Value_, character)) {
            out[0] = Word(0, character);
            return 1;
        }
        return 0;
    }
    if (length_ == 0) {
        return Restart(byte, out, 0);
    }
    if (length_ == 1) {  // just after ESC
        if (byte == '[' || byte == 'O') {
            sequence_[length_++] = byte;
            return 0;
        }
        if (byte == kEsc) {
            out[0] = kEscWord;  // the first ESC was the key; the second may start a sequence
            return 1;
        }
        length_ = 0;
        const uint16_t alt = AltWord(byte);
        if (alt != 0) {
            out[0] = alt;
            return 1;
        }
        out[0] = kEscWord;
        return Restart(byte, out, 1);
    }
    if (sequence_[1] == '[') {
        // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
        if (length_ == 2 && byte == '[') {
            sequence_[length_++] = byte;
            return 0;
        }
        if (length_ == 3 && sequence_[2] == '[') {
            length_ = 0;
            if (byte >= 'A' && byte <= 'E') {
                out[0] = Function(static_cast<uint8_t>(byte - 'A' + 1), Modifier::None);
                return 1;
            }
            return 0;
        }
        if (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
            if (length_ < kMaxSequence) {
                sequence_[length_++] = byte;
            } else {
                overlong_ = true;
            }
            return 0;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            const uint16_t word = overlong_ ? 0 : FinishCsi(byte);
            length_ = 0;
            overlong_ = false;
            if (word == 0) return 0;  // a key this keyboard lacks, or a report
            out[0] = word;
            return 1;
        }
        return Restart(byte, out, 0);  // a control byte breaks the sequence off
    }
    // SS3: ESC O, an optional modifier digit, one final byte.
    if (byte >= '0' && byte <= '9') {
        if (length_ < 4) {
            sequence_[length_++] = byte;
        } else {
            overlong_ = true;
        }
        return 0;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        const uint16_t word = overlong_ ? 0 : FinishSs3(byte);
        length_ = 0;
        overlong_ = false;
        if (word == 0) return 0;
        out[0] = word;
        return 1;
    }
    return Restart(byte, out, 0);
}

uint8_t KeyDecoder::Expire(uint16_t (&out)[kMaxWords]) {
    if (utf8Needed_ != 0) {
        utf8Needed_ = 0;
        return 0;
    }
    const uint8_t length = length_;
    length_ = 0;
    overlong_ = false;
    if (length == 1) {
        out[0] = kEscWord;
        return 1;
    }
    if (length == 2) {
        // ESC O was Alt+Shift+O; ESC [ the Esc key and then "[".
        const uint16_t alt = AltWord(sequence_[1]);
        if (alt != 0) {
            out[0] = alt;
            return 1;
        }
        out[0] = kEscWord;
        out[1] = PrintableWord(sequence_[1]);
        return 2;
    }
    return 0;
}

}  // namespace term
