// SAUCE 00 records as ANSI editors write them, and the two kinds of text a
// credits file holds. ANSI text is drawn by the same console driver that
// draws the intro's credits, byte by byte, with every escape sequence held
// first against what DOS's ANSI driver does: the emulated driver quietly
// ignores what it does not know, and a group must hear about it instead.
#include "maker/credits_source.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cctype>

#include "hosts/terminal/cp437.h"
#include "platform/emulated/ansi_console.h"

namespace maker {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr size_t kSauceBytes = 128;
constexpr size_t kCommentLineBytes = 64;

// SAUCE data and file types (data type 1 is character text).
constexpr uint8_t kSauceNone = 0;
constexpr uint8_t kSauceCharacter = 1;
constexpr uint8_t kSauceAscii = 0;
constexpr uint8_t kSauceAnsi = 1;
constexpr uint8_t kSauceAnsimation = 2;
constexpr uint8_t kSauceNonBlink = 0x01;

// The result is false in each case, so a caller can record the fault and leave in one statement.
// Rows and columns count from 1; row 0 marks a fault of the whole file, which the importer reports
// without a place.
bool Fail(CreditsFault& fault, int row, int column, std::string reason) {
    fault.row = row;
    fault.column = column;
    fault.reason = std::move(reason);
    return false;
}

// Case does not matter: "ART.ANS" and "art.ans" both match. The lambda takes unsigned char because
// tolower is undefined for a negative char, which a byte above 7Fh in the name could give.
bool EndsWithAns(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".ans";
}

// Types 0 to 2 do not get here, since the caller accepts them. The result is put into the middle
// of an error sentence, so the default must read as a noun phrase too.
const char* CharacterTypeName(uint8_t fileType) {
    switch (fileType) {
        case 3: return "RIPscript graphics";
        case 4: return "PCBoard text";
        case 5: return "Avatar text";
        case 6: return "HTML";
        case 7: return "source code";
        case 8: return "TundraDraw text";
        default: return "a kind of text";
    }
}

std::string Hex(uint8_t byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{kDigits[byte >> 4], kDigits[byte & 15]} + "h";
}

// ------------------------------------------------------------ ANSI text

// The sequence as the user would write it, ESC spelt out.
std::string Spelt(const uint8_t* bytes, size_t length) {
    std::string s = "ESC";
    // The cap counts the ESC byte: a sequence of 30 bytes shows "ESC", its next 23 bytes and
    // "...". This keeps the one-line error short however long the parameters run.
    const size_t shown = std::min<size_t>(length, 24);
    for (size_t i = 1; i < shown; ++i) s += static_cast<char>(bytes[i]);
    if (shown < length) s += "...";
    return s;
}

// The numbers of a parameter string of digits and ';' only; an empty
// parameter is 0. False when it holds anything else.
bool Numbers(const std::string& params, std::vector<unsigned>& out) {
    out.clear();
    // No parameters give an empty list, not a single 0, so the caller can tell ESC[K from ESC[0K.
    // Once there is any text, each ';' closes a number: "5;" gives 5 and 0.
    if (params.empty()) return true;
    unsigned value = 0;
    for (char c : params) {
        if (c == ';') {
            out.push_back(value);
            value = 0;
        } else if (c >= '0' && c <= '9') {
            // Holding the value at 9999 at each digit keeps a long run of digits from overflowing:
            // after 9999 another 9 makes 99999, which is cut back to 9999.
            value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 9999u);
        } else {
            return false;
        }
    }
    out.push_back(value);
    return true;
}

bool SgrKnown(unsigned p) {
    return p == 0 || p == 1 || p == 5 || p == 7 || p == 8 || (p >= 30 && p <= 37) || (p >= 40 && p <= 47);
}

// Empty when DOS's ANSI driver carries the sequence out as the emulated one
// does; otherwise why it is refused. `params` holds the bytes 30h-3Fh,
// `intermediates` 20h-2Fh.
std::string Unsupported(const std::string& params, const std::string& intermediates, uint8_t final) {
    if (!intermediates.empty()) return "the DOS console driver has no sequences with intermediate bytes";
    if (!params.empty() && params[0] == '=') {
        if (final != 'h' && final != 'l') return "the DOS console driver does not have this sequence";
        // Of the '=' sequences only line wrap, ESC[=7h and ESC[=7l, goes through. One such as
        // ESC[=3h would leave the 80x50 text screen the credits are drawn on.
        if (params == "=7") return "";
        return "it would change the screen mode";
    }
    std::vector<unsigned> n;
    // The parameter range 30h-3Fh also holds ':', '<', '=', '>' and '?', so a private sequence
    // such as ESC[?25h is refused here.
    if (!Numbers(params, n)) return "the DOS console driver does not have this sequence";
    switch (final) {
        case 'A':
        case 'B':
        case 'C':
        case 'D': return n.size() <= 1 ? "" : "a cursor move takes one number";
        case 'H':
        case 'f': return n.size() <= 2 ? "" : "a cursor position takes two numbers";
        case 'J':
            // A bare ESC[J is refused as well: its list is empty, and only the explicit 2 passes.
            return n.size() == 1 && n[0] == 2 ? "" : "the DOS console driver clears only the whole screen (ESC[2J)";
        case 'K':
            return n.empty() || (n.size() == 1 && n[0] == 0)
                       ? ""
                       : "the DOS console driver erases only to the end of the row (ESC[K)";
        case 's':
        case 'u': return n.empty() ? "" : "the DOS console driver does not have this sequence";
        case 'm':
            // ESC[m has an empty list, so the loop finds nothing to refuse and it passes. In a
            // longer list one unknown number refuses the whole sequence.
            for (unsigned p : n) {
                if (!SgrKnown(p)) {
                    return "the DOS console driver has no graphic rendition " + std::to_string(p) +
                           " (it has 0, 1, 5, 7, 8, 30-37 and 40-47)";
                }
            }
            return "";
        case 'n': return "a cursor position report would reach the keyboard as typed keys";
        default: return "the DOS console driver does not have this sequence";
    }
}

// These bytes act on the cursor or the speaker instead of putting a character in a cell, so
// DrawAnsi must not take them for something drawn in the bottom right corner.
bool IsPlainControl(uint8_t byte) {
    return byte == 0x0D || byte == 0x0A || byte == 0x08 || byte == 0x07 || byte == 0x09;
}

// Each turn of the loop takes either one whole escape sequence or one byte. A sequence is read to
// its final byte and checked before any of it reaches the console, so a refused one has no effect
// on the screen. After a failure the screen keeps what was drawn before the fault.
bool DrawAnsi(const std::vector<uint8_t>& text, pc::TextScreen& screen, CreditsFault& fault) {
    pc::AnsiConsole console;
    pc::AnsiReset(console);
    // A file may end with line ends after its last row, or its last row may
    // reach the last column: that takes the cursor below the screen without
    // drawing there. Only something drawn (or moved) after it would scroll.
    bool belowScreen = false;
    const auto here = [&](int& row, int& column) {
        row = screen.cursorRow + 1;
        column = screen.cursorColumn + 1;
    };
    size_t i = 0;
    while (i < text.size()) {
        int row, column;
        // The place is taken before the byte acts, so a fault names the cell where the cursor
        // stood and not where the byte would have moved it.
        here(row, column);
        const uint8_t byte = text[i];
        if (byte == kEsc) {
            size_t end = i + 1;
            if (end >= text.size()) return Fail(fault, row, column, "the file ends inside an escape sequence");
            if (text[end] != '[') {
                return Fail(fault, row, column,
                            "ESC followed by " + Hex(text[end]) + " is not a sequence the DOS console driver has");
            }
            ++end;
            std::string params, intermediates;
            while (end < text.size() && text[end] >= 0x30 && text[end] <= 0x3F && intermediates.empty()) {
                params += static_cast<char>(text[end++]);
            }
            while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2F) {
                intermediates += static_cast<char>(text[end++]);
            }
            if (end >= text.size()) return Fail(fault, row, column, "the file ends inside an escape sequence");
            const uint8_t final = text[end];
            // A control byte inside a sequence ends up here, and so does a parameter byte that
            // follows an intermediate one. The message spells the sequence without this byte,
            // since end still points at it, and gives the byte in hex.
            if (final < 0x40 || final > 0x7E) {
                return Fail(
                    fault, row, column,
                    "an escape sequence is broken off by byte " + Hex(final) + " (" + Spelt(&text[i], end - i) + ")");
            }
            ++end;
            const std::string why = Unsupported(params, intermediates, final);
            if (!why.empty()) return Fail(fault, row, column, Spelt(&text[i], end - i) + ": " + why);
            // A colour change draws nothing, so a closing ESC[0m after the last row is accepted.
            // Other sequences are refused even if they would move back up, because belowScreen is
            // not cleared again once set.
            if (belowScreen && final != 'm') {
                return Fail(fault, kCreditsRows + 1, 1, "the file goes on below row 50: the screen would scroll");
            }
            for (; i < end; ++i) pc::AnsiPut(console, screen, text[i]);
            continue;
        }
        if (belowScreen) {
            if (byte == 0x0D || byte == 0x0A) {
                ++i;
                continue;
            }
            return Fail(fault, kCreditsRows + 1, 1, "the file goes on below row 50: the screen would scroll");
        }
        const bool lastRow = screen.cursorRow + 1 == screen.rows;
        // The line feed is swallowed, not passed on: on row 50 the console would scroll for it.
        // The cursor therefore stays on row 50, and belowScreen alone remembers that the text has
        // moved past it.
        if (lastRow && byte == 0x0A) {
            belowScreen = true;
            ++i;
            continue;
        }
        // When the file itself has switched wrapping off, the branch is skipped and the byte takes
        // the ordinary path below. Setting wrapOff back to 0 here thus cannot undo a setting made
        // by the file.
        if (lastRow && !IsPlainControl(byte) && screen.cursorColumn + 1 == screen.columns && console.wrapOff == 0) {
            // The bottom right cell: drawn, but the wrap is held back.
            console.wrapOff = 1;
            pc::AnsiPut(console, screen, byte);
            console.wrapOff = 0;
            belowScreen = true;
            ++i;
            continue;
        }
        pc::AnsiPut(console, screen, byte);
        // This catches a scroll the tests above did not foresee, after the fact; the loop stops at
        // the first one, so a nonzero count belongs to the byte just written.
        if (console.scrolls != 0) return Fail(fault, row, column, "the screen would scroll here");
        ++i;
    }
    return true;
}

// ----------------------------------------------------------- plain text

// The text's characters when it is valid UTF-8 with some character beyond
// ASCII (a byte-order mark is dropped); false for anything else, which is
// then code page 437 bytes as they are.
bool DecodeUtf8(const std::vector<uint8_t>& text, std::vector<uint32_t>& codePoints) {
    codePoints.clear();
    size_t j = 0;
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) j = 3;
    bool beyondAscii = false;
    while (j < text.size()) {
        const uint8_t b = text[j];
        // The lead byte's top bits give the length; a continuation byte (80h-BFh) in this place,
        // or F8h and above, gives 0 and ends the attempt.
        const int length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || j + length > text.size()) return false;
        // The shift leaves just the lead byte's payload bits: 1Fh for two bytes, 0Fh for three,
        // 07h for four. For C3h A9h, C3h & 1Fh is 3, and 3 << 6 | 29h gives E9h.
        uint32_t cp = length == 1 ? b : b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((text[j + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (text[j + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are no
        // UTF-8 an editor writes.
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0h 80h, for example, decodes to 0, which is below the 80h that two bytes must reach.
        // Entry 0 of the table is only a filler, as length 0 has already returned.
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        beyondAscii = beyondAscii || length > 1;
        codePoints.push_back(cp);
        j += length;
    }
    return beyondAscii;
}

// Cells are written directly, without the console, so nothing can wrap or scroll and the cursor
// stays in the top left corner. Control bytes are stored as characters too; the importer's
// CheckDrawable refuses those the console cannot draw.
bool DrawPlain(const std::vector<uint8_t>& text, pc::TextScreen& screen, CreditsFault& fault) {
    std::vector<uint32_t> codePoints;
    const bool utf8 = DecodeUtf8(text, codePoints);
    // This replaces whatever a failed decoding left in the list. Pure ASCII also comes this way,
    // with the same result, as its bytes equal its code points.
    if (!utf8) codePoints.assign(text.begin(), text.end());
    int row = 0, column = 0;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        const uint32_t cp = codePoints[i];
        if (cp == '\r' || cp == '\n') {
            // CR LF counts as one line end; a lone CR or a lone LF counts as one too.
            if (cp == '\r' && i + 1 < codePoints.size() && codePoints[i + 1] == '\n') ++i;
            ++row;
            column = 0;
            continue;
        }
        int width = 1;
        uint8_t byte = 0;
        if (cp == '\t') {
            // A tab reaches to the next multiple of 8: from column index 3 it covers 5 cells, from
            // index 8 a full 8. It is written as spaces, so it must fit the row like any text.
            width = 8 - column % 8;
            byte = ' ';
        } else if (!utf8) {
            byte = static_cast<uint8_t>(cp);
        } else if (!term::UnicodeToCp437(cp, byte)) {
            char code[16];
            snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            return Fail(fault, row + 1, column + 1, std::string(code) + " has no character in code page 437");
        }
        // The row is tested only when there is something to place, so extra line ends after row 50
        // do no harm. Together with the width test below it keeps the cell index inside the
        // screen.
        if (row >= kCreditsRows) {
            return Fail(fault, row + 1, column + 1, "the text goes on below row 50, the last of the screen");
        }
        // A line of exactly 80 characters fits, since 79 + 1 is not above 80; the 81st is refused.
        if (column + width > pc::kTextColumns) {
            return Fail(fault, row + 1, pc::kTextColumns + 1, "the line is longer than the screen's 80 columns");
        }
        for (int k = 0; k < width; ++k, ++column) {
            uint8_t* cell = &screen.cells[2 * (row * screen.columns + column)];
            cell[0] = byte;
            cell[1] = pc::kDefaultAttribute;
        }
    }
    return true;
}

}  // namespace

bool ReadCreditsSource(const std::vector<uint8_t>& file, const std::string& name, CreditsSource& source,
                       CreditsFault& fault) {
    source = CreditsSource{};
    size_t end = file.size();
    bool sauceAnsi = false;
    // The size is tested first, as the subtraction would wrap round for a file shorter than a
    // record.
    if (file.size() >= kSauceBytes && memcmp(&file[file.size() - kSauceBytes], "SAUCE00", 7) == 0) {
        const uint8_t* record = &file[file.size() - kSauceBytes];
        end = file.size() - kSauceBytes;
        const size_t comments = record[104];
        const size_t block = 5 + comments * kCommentLineBytes;
        // The comment block, 5 bytes of tag and 64 a line (two lines make 133), lies just before
        // the record. It is cut off only when its tag stands where the count says; otherwise those
        // bytes stay with the text.
        if (comments > 0 && end >= block && memcmp(&file[end - block], "COMNT", 5) == 0) end -= block;
        const uint8_t dataType = record[94], fileType = record[95];
        // The width is stored low byte first: 50h 00h is 80. Below, 0 is taken as no width given.
        const unsigned width = record[96] | record[97] << 8;
        if (dataType == kSauceCharacter) {
            if (fileType != kSauceAscii && fileType != kSauceAnsi && fileType != kSauceAnsimation) {
                return Fail(fault, 0, 0,
                            std::string("the SAUCE record says this is ") + CharacterTypeName(fileType) +
                                ", not ANSI or plain text");
            }
            if (width != 0 && width != pc::kTextColumns) {
                return Fail(fault, 0, 0,
                            "the SAUCE record gives " + std::to_string(width) + " columns; the screen has 80");
            }
            source.iceColours = (record[105] & kSauceNonBlink) != 0;
            sauceAnsi = fileType != kSauceAscii;
        } else if (dataType != kSauceNone) {
            return Fail(
                fault, 0, 0,
                "the SAUCE record says this is data of type " + std::to_string(dataType) + ", not ANSI or plain text");
        }
    }
    // Viewers, like DOS's TYPE, stop at the first end-of-file mark.
    const auto mark = std::find(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end), kEndOfFile);
    // With no mark found, mark stands at end, and the text is everything before the record and its
    // comments.
    source.text.assign(file.begin(), mark);
    // Any one of the three signs is enough: a file whose record says plain ASCII is still drawn as
    // ANSI if its text holds an ESC.
    source.ansi =
        sauceAnsi || EndsWithAns(name) || std::find(source.text.begin(), source.text.end(), kEsc) != source.text.end();
    return true;
}

// The file's own drawing and the importer's proof of the made lines both start from this screen,
// so the two can be compared cell by cell. Changing it changes both sides.
void BlankCreditsScreen(pc::TextScreen& screen) {
    screen.columns = pc::kTextColumns;
    screen.rows = kCreditsRows;
    screen.fontHeight = 8;
    pc::ClearText(screen);
    screen.cursorColumn = 0;
    screen.cursorRow = 0;
}

bool DrawCreditsSource(const CreditsSource& source, pc::TextScreen& screen, CreditsFault& fault) {
    BlankCreditsScreen(screen);
    // Both ways leave their result in screen.cells, so the importer need not know which kind of
    // text it was. On false the screen may be partly drawn and only the fault is of use.
    return source.ansi ? DrawAnsi(source.text, screen, fault) : DrawPlain(source.text, screen, fault);
}

}  // namespace maker
