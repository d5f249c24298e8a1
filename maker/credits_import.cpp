// Cutting a drawn 80x50 screen into console lines, and proving them.
//
// Each line is followed by CR LF, so a line end takes the cursor to column 1
// of the next row. A row is drawn left to right; a row that does not fit
// one line is split, and every line of the row but the last ends with
// ESC[A, which brings its line end back to column 1 of the same row; the
// next line then passes over the columns already drawn with ESC[nC. On row
// 1 there is no row above to go up to, so there the lines end plainly and
// each continuation begins with ESC[A instead. Row 50's lines all end with
// ESC[A, so no line end is ever given on the last row (it would scroll).
// A row whose last cell is column 80 leaves the cursor wrapped to the next
// row; its line ends with ESC[A too. Blank cells are passed over, or
// written as spaces where that is shorter and looks the same; colours carry
// from line to line, the background is black at every line end, and the
// last line ends with ESC[0m.
#include "maker/credits_import.h"

#include <stdio.h>

#include <string>

#include "maker/bounded_file.h"
#include "maker/credits_source.h"
#include "platform/emulated/ansi_console.h"

namespace maker {
namespace {

// An 80x50 screen of ANSI art is a few tens of kilobytes at most.
constexpr uint64_t kMaxCreditsFileBytes = 1024 * 1024;
constexpr uint8_t kDefaultAttribute = pc::kDefaultAttribute;
// Room kept at the end of every line for what ends it: ESC[40m or ESC[0m,
// then ESC[A.
constexpr size_t kEndingReserve = 8;
// ECMA-48 colour numbers and PC attribute colours map onto each other by
// the same table both ways.
constexpr uint8_t kEcmaColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t Glyph(uint8_t character) {
    // Character 0 is blank in the VGA font, as the space is; the console
    // takes a space, never a NUL, as something to draw.
    return character == 0 ? ' ' : character;
}

bool BlankGlyph(uint8_t character) { return character == 0 || character == ' ' || character == 0xFF; }

// A cell that shows nothing but black, as the blank screen does.
bool LooksBlank(uint8_t character, uint8_t attribute, bool ice) {
    const bool darkBackground = (attribute & 0x70) == 0 && !(ice && (attribute & 0x80));
    return BlankGlyph(character) && darkBackground;
}

std::string Forward(int columns) { return "\x1b[" + std::to_string(columns) + "C"; }

// The shortest SGR taking the console's colours from `from` to `to`: the
// parameters that change only what differs, or a reset to light grey on
// black and then what is not the default. Intensity and blink (bits 3 and
// 7) can only be turned off by the reset.
std::string Rendition(uint8_t from, uint8_t to) {
    if (from == to) return "";
    std::string best;
    for (int reset = 0; reset < 2; ++reset) {
        const uint8_t base = reset ? kDefaultAttribute : from;
        if ((base & ~to & 0x88) != 0) continue;
        std::string params = reset ? "0" : "";
        const auto add = [&params](int p) {
            if (!params.empty()) params += ';';
            params += std::to_string(p);
        };
        if ((to & 0x08) && !(base & 0x08)) add(1);
        if ((to & 0x80) && !(base & 0x80)) add(5);
        if ((to & 0x07) != (base & 0x07)) add(30 + kEcmaColour[to & 0x07]);
        if ((to & 0x70) != (base & 0x70)) add(40 + kEcmaColour[(to >> 4) & 0x07]);
        const std::string sequence = "\x1b[" + params + "m";
        if (best.empty() || sequence.size() < best.size()) best = sequence;
    }
    return best;
}

struct Encoder {
    const pc::TextScreen& screen;
    bool ice;
    int rows;
    std::vector<std::vector<uint8_t>> lines;
    std::string piece;
    uint8_t attribute = kDefaultAttribute;

    void Close(bool goBackUp, bool lastOfAll) {
        if (lastOfAll) {
            piece += "\x1b[0m";
            attribute = kDefaultAttribute;
        } else if (attribute & 0x70) {
            piece += "\x1b[40m";
            attribute &= 0x8F;
        }
        if (goBackUp) piece += "\x1b[A";
        lines.emplace_back(piece.begin(), piece.end());
        piece.clear();
    }

    // Columns `cursor` up to `column` are passed over in the current colours.
    std::string Gap(int columns) const {
        if (columns == 0) return "";
        const bool spacesBlank = LooksBlank(' ', attribute, ice);
        if (spacesBlank && columns <= 3) return std::string(static_cast<size_t>(columns), ' ');
        return Forward(columns);
    }

    void Row(int row) {
        const uint8_t* cells = &screen.cells[2 * row * screen.columns];
        const bool lastScreenRow = row + 1 == kCreditsRows;
        int cursor = 0;
        bool started = false;
        int lastDrawn = -1;
        for (int column = 0; column < screen.columns; ++column) {
            if (!LooksBlank(cells[2 * column], cells[2 * column + 1], ice)) lastDrawn = column;
        }
        for (int column = 0; column <= lastDrawn; ++column) {
            const uint8_t character = Glyph(cells[2 * column]);
            const uint8_t wanted = cells[2 * column + 1];
            if (LooksBlank(character, wanted, ice)) continue;
            if (!started) {
                if (column > 0) piece = Forward(column);
                cursor = column;
                started = true;
            }
            std::string token = Gap(column - cursor) + Rendition(attribute, wanted) + static_cast<char>(character);
            if (piece.size() + token.size() + kEndingReserve > kMaxCreditsLineBytes) {
                Close(row != 0, false);
                piece = (row == 0 ? "\x1b[A" : "") + Forward(column);
                token = Rendition(attribute, wanted) + static_cast<char>(character);
            }
            piece += token;
            attribute = wanted;
            cursor = column + 1;
        }
        const bool wrapped = lastDrawn + 1 == screen.columns;
        Close(lastScreenRow || wrapped, row + 1 == rows);
    }
};

bool Proof(const std::vector<std::vector<uint8_t>>& lines, const pc::TextScreen& wanted, bool ice,
           CreditsFault& fault) {
    pc::TextScreen drawn;
    BlankCreditsScreen(drawn);
    pc::AnsiConsole console;
    pc::AnsiReset(console);
    static const uint8_t kLineEnd[2] = {0x0D, 0x0A};
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<uint8_t>& line = lines[n];
        const int row = drawn.cursorRow + 1;
        const std::string where = "line " + std::to_string(n + 1) + " of the made credits ";
        if (line.size() > kMaxCreditsLineBytes) return (fault = {row, 1, where + "is too long"}, false);
        for (uint8_t b : line) {
            if (b < 0x20 && b != 0x1B) return (fault = {row, 1, where + "holds a control byte"}, false);
        }
        uint32_t done = 0;
        while (done < line.size()) done += pc::AnsiWrite(console, drawn, line.data() + done, line.size() - done);
        pc::AnsiWrite(console, drawn, kLineEnd, 2);
        if (console.scrolls != 0) return (fault = {row, 1, where + "scrolls the screen"}, false);
    }
    if (console.attribute != kDefaultAttribute) {
        return (fault = {drawn.cursorRow + 1, 1, "the made credits do not end in the default colours"}, false);
    }
    for (int row = 0; row < kCreditsRows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            const size_t at = 2 * (row * pc::kTextColumns + column);
            const uint8_t wc = Glyph(wanted.cells[at]), wa = wanted.cells[at + 1];
            const uint8_t dc = drawn.cells[at], da = drawn.cells[at + 1];
            const bool same = LooksBlank(wc, wa, ice) ? LooksBlank(dc, da, ice) : wc == dc && wa == da;
            if (!same) {
                return (fault = {row + 1, column + 1, "the made credits draw this cell unlike the file"}, false);
            }
        }
    }
    return true;
}

// What the console cannot be made to draw from a blank screen.
bool CheckDrawable(const pc::TextScreen& screen, bool ice, int rows, CreditsFault& fault) {
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            const uint8_t character = screen.cells[2 * (row * pc::kTextColumns + column)];
            const uint8_t attribute = screen.cells[2 * (row * pc::kTextColumns + column) + 1];
            if (LooksBlank(character, attribute, ice)) continue;
            if (character < 0x20 && character != 0) {
                char hex[8];
                snprintf(hex, sizeof hex, "%02Xh", character);
                fault = {row + 1, column + 1,
                         std::string("character ") + hex + " is a control byte to the console, which cannot draw it"};
                return false;
            }
            if (row + 1 == kCreditsRows && column + 1 == pc::kTextColumns) {
                fault = {row + 1, column + 1,
                         "the console cannot draw the bottom right cell without scrolling the screen"};
                return false;
            }
        }
    }
    return true;
}

std::string Placed(const std::string& name, const CreditsFault& fault) {
    if (fault.row == 0) return name + ": " + fault.reason;
    return name + ": row " + std::to_string(fault.row) + ", column " + std::to_string(fault.column) + ": " +
           fault.reason;
}

}  // namespace

bool ImportCreditsBytes(const std::vector<uint8_t>& file, const std::string& name, MadeCredits& out,
                        std::string& error) {
    out = MadeCredits{};
    CreditsSource source;
    CreditsFault fault;
    pc::TextScreen screen;
    if (!ReadCreditsSource(file, name, source, fault) || !DrawCreditsSource(source, screen, fault)) {
        error = Placed(name, fault);
        return false;
    }
    int rows = 0;
    for (int row = 0; row < kCreditsRows; ++row) {
        for (int column = 0; column < pc::kTextColumns; ++column) {
            const size_t at = 2 * (row * pc::kTextColumns + column);
            if (!LooksBlank(screen.cells[at], screen.cells[at + 1], source.iceColours)) rows = row + 1;
        }
    }
    if (rows == 0) {
        error = name + ": the file draws nothing on the screen";
        return false;
    }
    if (!CheckDrawable(screen, source.iceColours, rows, fault)) {
        error = Placed(name, fault);
        return false;
    }
    Encoder encoder{screen, source.iceColours, rows, {}, {}, kDefaultAttribute};
    for (int row = 0; row < rows; ++row) encoder.Row(row);
    if (!Proof(encoder.lines, screen, source.iceColours, fault)) {
        error = Placed(name, fault);
        return false;
    }
    out.lines = std::move(encoder.lines);
    out.iceColours = source.iceColours;
    out.rows = rows;
    return true;
}

bool ImportCredits(const std::string& path, MadeCredits& out, std::string& error) {
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadBoundedFile(path, kMaxCreditsFileBytes, file, reason)) {
        error = path + ": " + reason;
        return false;
    }
    return ImportCreditsBytes(file, path, out, error);
}

}  // namespace maker
