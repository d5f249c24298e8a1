// The terminal's keys as PC keyboard words: characters with their scan
// codes, the escape sequences of the function keys and of the grey cursor
// and editing keys (E0h) with their modifiers, ESC alone and as Alt,
// UTF-8 characters of code page 437, and what is dropped: reports, unknown
// keys, broken sequences and characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/key_decoder.h"

namespace {

// Feeds `bytes`, then lets the escape timeout pass if the decoder waits.
std::vector<uint16_t> Decode(term::KeyDecoder& decoder, const std::string& bytes) {
    std::vector<uint16_t> words;
    uint16_t out[term::KeyDecoder::kMaxWords];
    for (char c : bytes) {
        const uint8_t n = decoder.Feed(static_cast<uint8_t>(c), out);
        words.insert(words.end(), out, out + n);
    }
    if (decoder.Pending()) {
        const uint8_t n = decoder.Expire(out);
        words.insert(words.end(), out, out + n);
    }
    return words;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint16_t> words;
    bool waits;  // needs the timeout to finish
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // characters
        {"a", "a", {0x1E61}, false},
        {"A", "A", {0x1E41}, false},
        {"1", "1", {0x0231}, false},
        {"!", "!", {0x0221}, false},
        {"space", " ", {0x3920}, false},
        {"backslash", "\\", {0x2B5C}, false},
        {"Enter", "\r", {0x1C0D}, false},
        {"Ctrl-J", "\n", {0x240A}, false},
        {"Tab", "\t", {0x0F09}, false},
        {"Backspace", "\x7F", {0x0E08}, false},
        {"Ctrl-H", "\x08", {0x0E08}, false},
        {"Ctrl-C", "\x03", {0x2E03}, false},
        {"Ctrl-Z", "\x1A", {0x2C1A}, false},
        {"Ctrl-Space", std::string(1, '\0'), {0x0300}, false},
        {"Ctrl-]", "\x1D", {0x1B1D}, false},
        // Esc
        {"Esc alone", "\x1B", {0x011B}, true},
        {"Esc Esc", "\x1B\x1B", {0x011B, 0x011B}, true},
        {"Esc then Up", "\x1B\x1B[A", {0x011B, 0x48E0}, false},
        {"Esc then a byte that is no key", "\x1B\xC3\xA9", {0x011B, 0x0082}, false},
        {"ESC [ alone", "\x1B[", {0x1AF0}, true},
        // Alt as ESC and the key
        {"Alt+x", "\x1Bx", {0x2D00}, false},
        {"Alt+X", "\x1BX", {0x2D00}, false},
        {"Alt+Shift+O", "\x1BO", {0x1800}, true},
        {"Alt+1",
         "\x1B"
         "1",
         {0x7800},
         false},
        {"Alt+0",
         "\x1B"
         "0",
         {0x8100},
         false},
        {"Alt+=", "\x1B=", {0x8300}, false},
        // ESC _, ESC ] and ESC P wait: they begin the control strings a
        // terminal sends (APC, OSC, DCS), answers to queries that may come
        // late, after the player stopped waiting for them, or reports sent
        // unasked; they give no key, nor anything in them.
        {"Alt+_", "\x1B_", {0x8200}, true},
        {"Alt+_ and a key", "\x1B_x", {0x8200, 0x2D78}, false},
        {"Alt+]", "\x1B]", {0x1BF0}, true},  // kept with F0h
        {"Alt+] and a key", "\x1B]x", {0x1BF0, 0x2D78}, false},
        {"Alt+Shift+P", "\x1BP", {0x1900}, true},
        {"Alt+Shift+P and a key", "\x1BPx", {0x1900, 0x2D78}, false},
        {"a late graphics answer", "\x1B_Gi=31;OK\x1B\\", {}, false},
        {"a late graphics error", "\x1B_Gi=31;ENOTSUPPORTED:no\x1B\\", {}, false},
        {"a graphics error of 300 bytes", "\x1B_Gi=31;EINVAL:" + std::string(284, 'x') + "\x1B\\", {}, false},
        {"a background colour answer", "\x1B]11;rgb:0000/0000/0000\x1B\\", {}, false},
        {"a foreground colour answer ended by BEL", "\x1B]10;rgb:ffff/ffff/ffff\x07", {}, false},
        {"a palette answer", "\x1B]4;1;rgb:cdcd/0000/0000\x1B\\", {}, false},
        {"a window title", "\x1B]lvim\x1B\\", {}, false},
        {"a terminal's version (XTVERSION)", "\x1BP>|xterm(390)\x1B\\", {}, false},
        {"a setting's answer (DECRQSS)", "\x1BP1$r0m\x1B\\", {}, false},
        {"a string cancelled by CAN", "\x1BP>|xt\x18", {}, false},
        {"a string ended by the next sequence", "\x1B]11;rgb:00\x1B[A", {0x48E0}, false},
        {"a string never ended", "\x1B]11;rgb:00", {}, true},
        {"Alt+.", "\x1B.", {0x34F0}, false},  // kept with F0h, as the enhanced BIOS does
        {"Alt+Enter", "\x1B\r", {0x1CF0}, false},
        {"Alt+Tab", "\x1B\t", {0xA500}, false},
        {"Alt+Backspace", "\x1B\x7F", {0x0EF0}, false},
        {"Alt+Ctrl+A: Alt wins", "\x1B\x01", {0x1E00}, false},
        {"Alt+Space", "\x1B ", {0x3920}, false},
        // cursor keys, normal and application mode
        {"Up", "\x1B[A", {0x48E0}, false},
        {"Down", "\x1B[B", {0x50E0}, false},
        {"Right", "\x1B[C", {0x4DE0}, false},
        {"Left", "\x1B[D", {0x4BE0}, false},
        {"Up (SS3)", "\x1BOA", {0x48E0}, false},
        {"Left (SS3)", "\x1BOD", {0x4BE0}, false},
        // editing keys in their spellings
        {"Home", "\x1B[H", {0x47E0}, false},
        {"Home (SS3)", "\x1BOH", {0x47E0}, false},
        {"Home (VT220)", "\x1B[1~", {0x47E0}, false},
        {"Home (rxvt)", "\x1B[7~", {0x47E0}, false},
        {"End", "\x1B[F", {0x4FE0}, false},
        {"End (SS3)", "\x1BOF", {0x4FE0}, false},
        {"End (VT220)", "\x1B[4~", {0x4FE0}, false},
        {"End (rxvt)", "\x1B[8~", {0x4FE0}, false},
        {"Insert", "\x1B[2~", {0x52E0}, false},
        {"Delete", "\x1B[3~", {0x53E0}, false},
        {"PgUp", "\x1B[5~", {0x49E0}, false},
        {"PgDn", "\x1B[6~", {0x51E0}, false},
        // function keys
        {"F1", "\x1BOP", {0x3B00}, false},
        {"F2", "\x1BOQ", {0x3C00}, false},
        {"F3", "\x1BOR", {0x3D00}, false},
        {"F4", "\x1BOS", {0x3E00}, false},
        {"F1 (VT220)", "\x1B[11~", {0x3B00}, false},
        {"F4 (VT220)", "\x1B[14~", {0x3E00}, false},
        {"F1 (Linux)", "\x1B[[A", {0x3B00}, false},
        {"F5 (Linux)", "\x1B[[E", {0x3F00}, false},
        {"F5", "\x1B[15~", {0x3F00}, false},
        {"F6", "\x1B[17~", {0x4000}, false},
        {"F7", "\x1B[18~", {0x4100}, false},
        {"F8", "\x1B[19~", {0x4200}, false},
        {"F9", "\x1B[20~", {0x4300}, false},
        {"F10", "\x1B[21~", {0x4400}, false},
        {"F11", "\x1B[23~", {0x8500}, false},
        {"F12", "\x1B[24~", {0x8600}, false},
        // with modifiers: xterm's 1 + (Shift 1, Alt 2, Ctrl 4)
        {"Shift+Right", "\x1B[1;2C", {0x4DE0}, false},
        {"Ctrl+Up", "\x1B[1;5A", {0x8DE0}, false},
        {"Ctrl+Left", "\x1B[1;5D", {0x73E0}, false},
        {"Alt+Up", "\x1B[1;3A", {0x9800}, false},  // the grey keys' own Alt codes
        {"Alt+Down", "\x1B[1;3B", {0xA000}, false},
        {"Alt+Right", "\x1B[1;3C", {0x9D00}, false},
        {"Alt+Left", "\x1B[1;3D", {0x9B00}, false},
        {"Ctrl+Alt+Up", "\x1B[1;7A", {0x9800}, false},
        {"Ctrl+Home", "\x1B[1;5H", {0x77E0}, false},
        {"Ctrl+Delete", "\x1B[3;5~", {0x93E0}, false},
        {"Alt+PgDn", "\x1B[6;3~", {0xA100}, false},
        {"Shift+F1", "\x1B[1;2P", {0x5400}, false},
        {"Ctrl+F1 (SS3)", "\x1BO5P", {0x5E00}, false},
        {"Ctrl+F5", "\x1B[15;5~", {0x6200}, false},
        {"Alt+F10", "\x1B[21;3~", {0x7100}, false},
        {"Shift+F11", "\x1B[23;2~", {0x8700}, false},
        {"Ctrl+F12", "\x1B[24;5~", {0x8A00}, false},
        {"Alt+F12", "\x1B[24;3~", {0x8C00}, false},
        {"Shift+Tab", "\x1B[Z", {0x0F00}, false},
        // UTF-8
        {"é", "\xC3\xA9", {0x0082}, false},
        {"░", "\xE2\x96\x91", {0x00B0}, false},
        {"£", "\xC2\xA3", {0x009C}, false},
        // dropped
        {"device attributes report", "\x1B[?1;2c", {}, false},
        {"secondary device attributes", "\x1B[>1;10;0c", {}, false},
        {"a mode's report (DECRPM)", "\x1B[?2026;2$y", {}, false},
        {"the keyboard protocol's answer", "\x1B[?1u", {}, false},
        {"a report cut short", "\x1B[?62;", {}, true},
        {"a modifier that overflows", "\x1B[1;4294967298A", {}, false},
        {"a key number that overflows", "\x1B[4294967299~", {}, false},
        {"a key number past any key's", "\x1B[1003~", {}, false},
        {"key this keyboard lacks", "\x1B[99~", {}, false},
        {"bracketed paste start", "\x1B[200~", {}, false},
        {"unknown SS3", "\x1BOz", {}, false},
        {"parameters beyond the buffer", "\x1B[1111111111111111111111111111111~", {}, false},
        {"sequence broken by Enter", "\x1B[1\r", {0x1C0D}, false},
        {"euro sign", "\xE2\x82\xAC", {}, false},
        {"character cut short",
         "\xC3"
         "a",
         {0x1E61},
         false},
        {"character cut short at the end", "\xE2\x96", {}, true},
        {"overlong space", "\xE0\x80\xA0", {}, false},
        {"C0 lead byte", "\xC0\xA0", {}, false},
        {"FFh", "\xFF", {}, false},
    };
    return cases;
}

TEST(TermKeys, EachSequenceGivesItsWords) {
    for (const Case& c : Cases()) {
        term::KeyDecoder decoder;
        std::vector<uint16_t> words;
        uint16_t out[term::KeyDecoder::kMaxWords];
        for (char byte : c.bytes) {
            const uint8_t n = decoder.Feed(static_cast<uint8_t>(byte), out);
            words.insert(words.end(), out, out + n);
        }
        EXPECT_EQ(decoder.Pending(), c.waits) << c.what;
        if (decoder.Pending()) {
            const uint8_t n = decoder.Expire(out);
            words.insert(words.end(), out, out + n);
        }
        EXPECT_EQ(words, c.words) << c.what;
        EXPECT_FALSE(decoder.Pending()) << c.what;
    }
}

TEST(TermKeys, SequencesInARowDecodeAsEachAlone) {
    // All the cases that end by themselves, one after another into one
    // decoder, each followed by "x": nothing of one leaks into the next.
    term::KeyDecoder decoder;
    std::string stream;
    std::vector<uint16_t> expected;
    for (const Case& c : Cases()) {
        if (c.waits) continue;
        stream += c.bytes;
        stream += "x";
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        expected.push_back(0x2D78);
    }
    EXPECT_EQ(Decode(decoder, stream), expected);
}

TEST(TermKeys, AReportWaitsLongForItsTailAndTypesNothing) {
    // What the terminal answered is split at the end of the detection
    // wait: its tail comes seconds later, and then the keys typed after.
    const struct {
        const char* what;
        std::string head, tail;
        uint64_t timeoutNs;  // for the head alone
    } cases[] = {
        {"device attributes", "\x1B[?62;", "4;22c", term::kReportTimeoutNs},
        {"a kitty answer", "\x1B_Gi=31;", "OK\x1B\\", term::kReportTimeoutNs},
        {"a colour answer", "\x1B]11;rgb:", "0000/0000/0000\x07", term::kReportTimeoutNs},
        {"XTVERSION, before its ST", "\x1BP>|xterm\x1B", "\\", term::kReportTimeoutNs},
        {"a key's ESC [ alone", "\x1B[", "A", term::kEscapeTimeoutNs},
        {"a key's ESC", "\x1B", "[A", term::kEscapeTimeoutNs},
        {"an SS3 modifier", "\x1BO5", "P", term::kEscapeTimeoutNs},
    };
    for (const auto& c : cases) {
        term::KeyDecoder decoder;
        uint16_t out[term::KeyDecoder::kMaxWords];
        for (char byte : c.head) EXPECT_EQ(decoder.Feed(static_cast<uint8_t>(byte), out), 0) << c.what;
        EXPECT_TRUE(decoder.Pending()) << c.what;
        EXPECT_EQ(decoder.TimeoutNs(), c.timeoutNs) << c.what;
        std::vector<uint16_t> words = Decode(decoder, c.tail + "q");
        if (c.timeoutNs == term::kReportTimeoutNs) {
            EXPECT_EQ(words, (std::vector<uint16_t>{0x1071})) << c.what;
        } else {
            EXPECT_EQ(words.size(), 2u) << c.what;  // the key, then q
        }
    }
}

TEST(TermKeys, AStringPastTheBoundIsDroppedAndWhatFollowsIsTyped) {
    term::KeyDecoder decoder;
    // kMaxString bytes after ESC ] are one string, however long it took.
    const std::string longest = "\x1B]" + std::string(term::KeyDecoder::kMaxString, '0');
    EXPECT_EQ(Decode(decoder, longest + "\x07q"), (std::vector<uint16_t>{0x1071}));
    // One never ended gives the keys back from the next byte on.
    EXPECT_EQ(Decode(decoder, longest + "2q"), (std::vector<uint16_t>{0x0332, 0x1071}));
}

TEST(TermKeys, EscapeWaitsOnlyForWhatCanFollow) {
    term::KeyDecoder decoder;
    uint16_t out[term::KeyDecoder::kMaxWords];
    EXPECT_EQ(decoder.Feed(0x1B, out), 0);
    EXPECT_TRUE(decoder.Pending());
    EXPECT_EQ(decoder.Feed('[', out), 0);
    EXPECT_EQ(decoder.Feed('1', out), 0);
    EXPECT_EQ(decoder.Feed(';', out), 0);
    EXPECT_TRUE(decoder.Pending());
    // A longer sequence cut short by the timeout was no key.
    EXPECT_EQ(decoder.Expire(out), 0);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(Decode(decoder, "q"), (std::vector<uint16_t>{0x1071}));
}

}  // namespace
