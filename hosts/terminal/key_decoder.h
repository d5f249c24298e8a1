// Bytes typed in a terminal, as the PC keyboard's words (scan code << 8 |
// character) that the BIOS would have put in its type-ahead buffer, taken
// from the keyboard table: ASCII and control characters as the US-layout
// keys that type them, the escape sequences of the function keys and of the
// grey cursor and editing keys with their Shift, Ctrl and Alt, ESC and a
// key as Alt with it, and other UTF-8 characters that code page 437 has as
// that byte with scan code 0 (as typed on the keypad with Alt). What the
// terminal itself sends (answers to queries, however late, and reports
// sent unasked) is read to its end and types nothing.
#pragma once

#include <stdint.h>

namespace term {

// How long a lone ESC waits for the rest of a sequence before it counts
// as the Esc key itself. Terminals send a key's sequence in one write, so
// this only has to cover a slow link.
constexpr uint64_t kEscapeTimeoutNs = 50000000;

// How long a report the terminal began (a control sequence past its first
// parameter byte, or a control string: OSC, DCS, APC) waits for its tail:
// one begun in answer to the queries may end long after they stopped being
// waited for. Then it is dropped whole, as a control string longer than
// kMaxString bytes is.
constexpr uint64_t kReportTimeoutNs = 10000000000;

class KeyDecoder {
public:
    // At most this many words come out of one Feed or Expire.
    static constexpr uint8_t kMaxWords = 2;

    // Takes the next byte from the terminal; the keys it completes go to
    // `out`, and their number is returned.
    uint8_t Feed(uint8_t byte, uint16_t (&out)[kMaxWords]);

    // True while the bytes so far may still become a longer sequence.
    bool Pending() const { return length_ != 0 || utf8Needed_ != 0 || string_ != String::None; }

    // How long the bytes so far wait for the next before Expire: a report's
    // kReportTimeoutNs, else kEscapeTimeoutNs.
    uint64_t TimeoutNs() const;

    // Nothing followed in time: a lone ESC is the Esc key, ESC O is Alt+O,
    // ESC [ the Esc key and "["; a longer sequence, a control string or a
    // character cut short is dropped.
    uint8_t Expire(uint16_t (&out)[kMaxWords]);

    // The longest control string taken as one: a kitty answer of any
    // length, a colour, a version. Its bytes beyond are keys again.
    static constexpr uint16_t kMaxString = 4096;

private:
    static constexpr uint8_t kMaxSequence = 16;

    uint8_t Restart(uint8_t byte, uint16_t (&out)[kMaxWords], uint8_t count);
    // Keeps one more byte of a sequence, up to `limit` bytes; beyond, the
    // sequence is marked overlong. Nothing comes out yet.
    uint8_t Keep(uint8_t byte, uint8_t limit);
    // The sequence ends with `word` (0: no key).
    uint8_t Finish(uint16_t word, uint16_t (&out)[kMaxWords]);
    uint16_t FinishCsi(uint8_t final) const;
    uint16_t FinishSs3(uint8_t final) const;

    // After ESC and the introducer of a control string: whether `byte`
    // begins a terminal's report rather than being a key after Alt.
    static bool BeginsString(uint8_t introducer, uint8_t byte);
    uint8_t FeedString(uint8_t byte, uint16_t (&out)[kMaxWords]);

    // A control string the terminal sends (OSC ESC ], DCS ESC P, APC ESC _),
    // up to its ST (ESC \) or BEL: no keys in it.
    enum class String : uint8_t { None, Osc, Dcs, Apc };

    uint8_t sequence_[kMaxSequence] = {};  // from the ESC on
    uint8_t length_ = 0;
    bool overlong_ = false;  // parameters beyond what the buffer holds
    String string_ = String::None;
    bool stringEsc_ = false;  // the string's last byte was ESC
    uint16_t stringLength_ = 0;
    uint32_t utf8Value_ = 0;
    uint8_t utf8Needed_ = 0;  // continuation bytes still to come
    uint8_t utf8Length_ = 0;
};

}  // namespace term
