// The terminal's key sequences (xterm and its followers, the Linux console,
// rxvt's numbered keys) decoded into PC keyboard words, and the reports a
// terminal sends (control sequences and strings) taken whole and dropped.
#include "hosts/terminal/key_decoder.h"

#include "hosts/terminal/cp437.h"
#include "platform/emulated/keyboard.h"

namespace term {

namespace {

constexpr uint8_t kEsc = 0x1B;

uint16_t Word(pc::Key key, const pc::ShiftState& state) { return pc::BufferedWord(key, state); }

pc::ShiftState Alt() {
    pc::ShiftState state;
    state.alt = true;
    return state;
}

// The PC key, and the shift keys with it, that a byte typed in a terminal
// stands for: printable ASCII as the US layout types it; Backspace (sent as
// DEL or ^H), Tab, Enter (CR, with ICRNL off) and Esc as those keys; the
// other control characters as Ctrl with the key of their caret notation
// (^J: Ctrl+J, ^@ from Ctrl-Space: Ctrl+2, ^^: Ctrl+6). False for bytes of
// 80h and up.
bool KeyOfByte(uint8_t byte, pc::Key& key, pc::ShiftState& state) {
    key = pc::Key{0, false};
    state = pc::ShiftState{};
    switch (byte) {
        case 0x08:
        case 0x7F: key.scan = pc::scan::kBackspace; return true;
        case 0x09: key.scan = pc::scan::kTab; return true;
        case 0x0D: key.scan = pc::scan::kEnter; return true;
        case kEsc: key.scan = pc::scan::kEscape; return true;
        default: break;
    }
    if (byte < 0x20) {
        state.ctrl = true;
        return pc::KeyOfCharacter(static_cast<uint8_t>(byte | 0x40), key.scan, state.shift);
    }
    return pc::KeyOfCharacter(byte, key.scan, state.shift);
}

uint16_t ByteWord(uint8_t byte) {
    pc::Key key;
    pc::ShiftState state;
    return KeyOfByte(byte, key, state) ? Word(key, state) : 0;
}

// ESC before a byte that starts no sequence: the terminal's Meta, the PC's
// Alt, with that key. 0 when Alt with it buffers nothing.
uint16_t AltWord(uint8_t byte) {
    pc::Key key;
    pc::ShiftState state;
    return KeyOfByte(byte, key, state) ? Word(key, Alt()) : 0;
}

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4).
pc::ShiftState ModifiersOf(uint32_t parameter) {
    pc::ShiftState state;
    if (parameter < 2 || parameter > 16) return state;
    const uint32_t bits = parameter - 1;
    state.shift = (bits & 1) != 0;
    state.alt = (bits & 2) != 0;
    state.ctrl = (bits & 4) != 0;
    return state;
}

// The cursor and editing keys a terminal sends are the grey ones beside
// the keypad.
uint16_t Grey(uint8_t scan, const pc::ShiftState& state) { return Word(pc::Key{scan, true}, state); }

// F1-F10 are scan codes 3Bh-44h; F11 and F12 came later, at 57h and 58h.
uint16_t Function(uint8_t n, const pc::ShiftState& state) {
    const uint8_t scan = n <= 10   ? static_cast<uint8_t>(pc::scan::kF1 + n - 1)
                         : n == 11 ? pc::scan::kF11
                                   : pc::scan::kF12;
    return Word(pc::Key{scan, false}, state);
}

// The key of a final byte shared by CSI and SS3: the cursor keys, Home and
// End, F1-F4. 0 for others.
uint16_t LetterKey(uint8_t final, const pc::ShiftState& m) {
    switch (final) {
        case 'A': return Grey(pc::scan::kUp, m);
        case 'B': return Grey(pc::scan::kDown, m);
        case 'C': return Grey(pc::scan::kRight, m);
        case 'D': return Grey(pc::scan::kLeft, m);
        case 'H': return Grey(pc::scan::kHome, m);
        case 'F': return Grey(pc::scan::kEnd, m);
        case 'P': return Function(1, m);
        case 'Q': return Function(2, m);
        case 'R': return Function(3, m);
        case 'S': return Function(4, m);
        default: return 0;
    }
}

// CSI n ~ (VT220 numbering, with rxvt's 7 and 8 for Home and End).
uint16_t TildeKey(uint32_t n, const pc::ShiftState& m) {
    switch (n) {
        case 1:
        case 7: return Grey(pc::scan::kHome, m);
        case 2: return Grey(pc::scan::kInsert, m);
        case 3: return Grey(pc::scan::kDelete, m);
        case 4:
        case 8: return Grey(pc::scan::kEnd, m);
        case 5: return Grey(pc::scan::kPageUp, m);
        case 6: return Grey(pc::scan::kPageDown, m);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return Function(static_cast<uint8_t>(n - 10), m);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return Function(static_cast<uint8_t>(n - 11), m);
        case 23:
        case 24: return Function(static_cast<uint8_t>(n - 12), m);
        default: return 0;
    }
}

// One word out, unless the key gives none.
uint8_t Emit(uint16_t word, uint16_t (&out)[KeyDecoder::kMaxWords], uint8_t count) {
    if (word != 0) out[count++] = word;
    return count;
}

}  // namespace

uint16_t KeyDecoder::FinishCsi(uint8_t final) const {
    // Parameters: decimal numbers between ';'. Private markers (<=>?) and
    // intermediates belong to reports, not keys; so does a number past any
    // key's, which is refused rather than cut to one.
    constexpr uint32_t kMostParameter = 999;
    uint32_t parameters[2] = {0, 0};
    uint8_t index = 0;
    for (uint8_t i = 2; i < length_; ++i) {
        const uint8_t c = sequence_[i];
        if (c >= '0' && c <= '9') {
            if (index >= 2) continue;
            parameters[index] = parameters[index] * 10 + (c - '0');
            if (parameters[index] > kMostParameter) return 0;
        } else if (c == ';') {
            ++index;
        } else {
            return 0;
        }
    }
    const pc::ShiftState m = ModifiersOf(parameters[1]);
    if (final == '~') return TildeKey(parameters[0], m);
    if (final == 'Z') return Word(pc::Key{pc::scan::kTab, false}, ModifiersOf(2));  // Shift+Tab
    return LetterKey(final, m);
}

uint16_t KeyDecoder::FinishSs3(uint8_t final) const {
    // Some terminals put the modifier straight after the O: ESC O 5 P.
    uint32_t modifier = 0;
    for (uint8_t i = 2; i < length_; ++i) {
        modifier = modifier * 10 + (sequence_[i] - '0');
    }
    return LetterKey(final, ModifiersOf(modifier));
}

bool KeyDecoder::BeginsString(uint8_t introducer, uint8_t byte) {
    switch (introducer) {
        case ']':  // OSC: a number (10;rgb:..., 11;..., 4;n;...), or xterm's l and L for titles
            return (byte >= '0' && byte <= '9') || byte == ';' || byte == 'l' || byte == 'L';
        case 'P':  // DCS: parameters or an intermediate first (>|version, 1$r..., 1+r...)
            return byte >= 0x20 && byte <= 0x3F;
        default:  // APC: a protocol's letter (kitty's G)
            return byte >= 'A' && byte <= 'Z';
    }
}

uint8_t KeyDecoder::FeedString(uint8_t byte, uint16_t (&out)[kMaxWords]) {
    if (stringEsc_) {
        stringEsc_ = false;
        string_ = String::None;
        if (byte == '\\') return 0;  // ST
        // An ESC that is not ST ended the string and begins what follows.
        sequence_[0] = kEsc;
        length_ = 1;
        return Feed(byte, out);
    }
    if (byte == kEsc) {
        stringEsc_ = true;
    } else if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
        string_ = String::None;  // BEL ends it as ST does; CAN and SUB cancel it
    } else if (++stringLength_ > kMaxString) {
        string_ = String::None;  // never ended: dropped, and what follows is typed
        return Restart(byte, out, 0);
    }
    return 0;
}

uint64_t KeyDecoder::TimeoutNs() const {
    const bool report = string_ != String::None || (length_ > 2 && sequence_[1] == '[');
    return report ? kReportTimeoutNs : kEscapeTimeoutNs;
}

uint8_t KeyDecoder::Keep(uint8_t byte, uint8_t limit) {
    if (length_ < limit) {
        sequence_[length_++] = byte;
    } else {
        overlong_ = true;
    }
    return 0;
}

uint8_t KeyDecoder::Finish(uint16_t word, uint16_t (&out)[kMaxWords]) {
    const bool overlong = overlong_;
    length_ = 0;
    overlong_ = false;
    // A key this keyboard lacks, a report, or more than the buffer held.
    return overlong ? 0 : Emit(word, out, 0);
}

uint8_t KeyDecoder::Restart(uint8_t byte, uint16_t (&out)[kMaxWords], uint8_t count) {
    length_ = 0;
    overlong_ = false;
    utf8Needed_ = 0;
    if (byte == kEsc) {
        sequence_[0] = byte;
        length_ = 1;
    } else if (byte < 0x80) {
        count = Emit(ByteWord(byte), out, count);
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
            out[0] = character;  // scan code 0: typed by its number with Alt on the keypad
            return 1;
        }
        return 0;
    }
    if (string_ != String::None) {
        return FeedString(byte, out);
    }
    if (length_ == 0) {
        return Restart(byte, out, 0);
    }
    if (length_ == 2 && (sequence_[1] == ']' || sequence_[1] == 'P' || sequence_[1] == '_')) {
        // A terminal's report (answers to queries, come after the player
        // stopped waiting for them, or sent unasked), or Alt with the key.
        const uint8_t introducer = sequence_[1];
        length_ = 0;
        if (BeginsString(introducer, byte)) {
            string_ = introducer == ']' ? String::Osc : introducer == 'P' ? String::Dcs : String::Apc;
            stringEsc_ = false;
            stringLength_ = 1;
            return 0;
        }
        return Restart(byte, out, Emit(AltWord(introducer), out, 0));
    }
    if (length_ == 1) {  // just after ESC
        if (byte == '[' || byte == 'O' || byte == '_' || byte == ']' || byte == 'P') {
            sequence_[length_++] = byte;
            return 0;
        }
        if (byte == kEsc) {
            return Emit(ByteWord(kEsc), out, 0);  // the first ESC was the key; the second may start a sequence
        }
        length_ = 0;
        const uint16_t alt = AltWord(byte);
        if (alt != 0) {
            out[0] = alt;
            return 1;
        }
        return Restart(byte, out, Emit(ByteWord(kEsc), out, 0));
    }
    if (sequence_[1] == '[') {
        // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
        if (length_ == 2 && byte == '[') {
            sequence_[length_++] = byte;
            return 0;
        }
        if (length_ == 3 && sequence_[2] == '[') {
            return Finish(byte >= 'A' && byte <= 'E' ? Function(static_cast<uint8_t>(byte - 'A' + 1), {}) : 0, out);
        }
        if (byte >= 0x20 && byte <= 0x3F) {  // parameter and intermediate bytes
            return Keep(byte, kMaxSequence);
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            return Finish(FinishCsi(byte), out);
        }
        return Restart(byte, out, 0);  // a control byte breaks the sequence off
    }
    // SS3: ESC O, an optional modifier digit, one final byte.
    if (byte >= '0' && byte <= '9') {
        return Keep(byte, 4);
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        return Finish(FinishSs3(byte), out);
    }
    return Restart(byte, out, 0);
}

uint8_t KeyDecoder::Expire(uint16_t (&out)[kMaxWords]) {
    if (utf8Needed_ != 0) {
        utf8Needed_ = 0;
        return 0;
    }
    if (string_ != String::None) {
        string_ = String::None;
        stringEsc_ = false;
        return 0;
    }
    const uint8_t length = length_;
    length_ = 0;
    overlong_ = false;
    if (length == 1) {
        return Emit(ByteWord(kEsc), out, 0);
    }
    if (length == 2) {
        // ESC O alone was Alt+Shift+O, ESC [ alone Alt+[, ESC _ Alt+_,
        // ESC ] Alt+], ESC P Alt+Shift+P.
        return Emit(AltWord(sequence_[1]), out, 0);
    }
    return 0;
}

}  // namespace term
