// Tests of the stored credits screen: every piece against the line convention
// (lengths, escape forms, continuation counts, cursor-ups, black background at
// line ends, column 80 and rows 49-50 untouched), the row-to-line division, the
// lines kept byte for byte, and the screen the pieces draw through the console
// driver against the layout and against the editable grid in assets/credits/.
#include "credits/credits_pieces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "emulated/ansi_console.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

std::string PieceText(int line) {  // 1-based line number
    const CreditsPiece* p = creditsPieces[line - 1];
    return std::string(reinterpret_cast<const char*>(p->bytes), p->length);
}

// One parsed element of a piece.
struct Token {
    char kind;            // 'C' forward, 'A' up, 'm' SGR, 'c' character
    int count = 0;        // for 'C'
    std::string params;   // for 'm'
    uint8_t ch = 0;       // for 'c'
};

// Splits a piece by the escape vocabulary; fails the test on anything else
// (a stray control byte, an unknown final, a count with a leading zero).
std::vector<Token> Tokens(const std::string& piece, int line) {
    std::vector<Token> out;
    for (size_t i = 0; i < piece.size();) {
        uint8_t b = static_cast<uint8_t>(piece[i]);
        if (b != kEsc) {
            EXPECT_GE(b, 0x20) << "control byte in line " << line;
            out.push_back({'c', 0, "", b});
            ++i;
            continue;
        }
        EXPECT_LT(i + 2, piece.size()) << "cut sequence in line " << line;
        EXPECT_EQ(piece[i + 1], '[') << "line " << line;
        size_t j = i + 2;
        while (j < piece.size() && (isdigit(piece[j]) || piece[j] == ';')) {
            ++j;
        }
        std::string body = piece.substr(i + 2, j - i - 2);
        char final = j < piece.size() ? piece[j] : '?';
        if (final == 'C') {
            EXPECT_FALSE(body.empty() || body[0] == '0' || body.find(';') != std::string::npos)
                << "forward count '" << body << "' in line " << line;
            out.push_back({'C', body.empty() ? 0 : std::stoi(body), "", 0});
        } else if (final == 'A') {
            EXPECT_TRUE(body.empty()) << "cursor-up with a count in line " << line;
            out.push_back({'A', 0, "", 0});
        } else if (final == 'm') {
            out.push_back({'m', 0, body, 0});
        } else {
            ADD_FAILURE() << "unknown sequence final '" << final << "' in line " << line;
        }
        i = j + 1;
    }
    return out;
}

const std::set<std::string> kBoxForms = {
    "0", "0;1;36", "0;31", "0;32", "0;33", "0;34", "0;36", "1", "1;30", "1;30;41",
    "1;32", "1;32;42", "1;34", "1;36", "1;42", "30", "30;41", "31", "32", "33",
    "34", "36", "40", "41", "42"};
const std::set<std::string> kArtForms = {
    "0", "0;31", "0;32", "0;33", "1", "1;30;41", "1;32", "1;32;42", "1;42",
    "31", "32", "33", "40", "42"};

// The background part of an SGR run as the line convention needs it: 40-47
// set it, 0 clears it, the rest keep it.
int BackgroundAfter(int background, const std::string& params) {
    std::stringstream in(params);
    std::string p;
    while (std::getline(in, p, ';')) {
        int v = std::stoi(p);
        if (v == 0) {
            background = 0;
        } else if (v >= 40 && v <= 47) {
            background = v - 40;
        }
    }
    return background;
}

TEST(CreditsContent, NinetyDistinctPiecesWithLine24RepeatingLine23) {
    std::set<const CreditsPiece*> distinct(creditsPieces, creditsPieces + kCreditsLineCount);
    EXPECT_EQ(distinct.size(), 90u);
    EXPECT_EQ(creditsPieces[23], creditsPieces[22]);
}

TEST(CreditsContent, EveryPieceUsesOnlyTheVocabularyWithinSixtyBytes) {
    int sixty = 0;
    for (int line = 1; line <= kCreditsLineCount; ++line) {
        std::string piece = PieceText(line);
        EXPECT_LE(piece.size(), 60u) << "line " << line;
        sixty += piece.size() == 60;
        const auto& forms = line >= 20 ? kArtForms : kBoxForms;
        for (const Token& t : Tokens(piece, line)) {
            if (t.kind == 'm') {
                EXPECT_TRUE(forms.count(t.params)) << "SGR " << t.params << " in line " << line;
            }
        }
    }
    EXPECT_GT(sixty, 1);
}

// Walks the pieces with a cursor model of its own: columns and rows 1-based,
// every piece followed by CR LF.
struct Walk {
    std::vector<int> linesPerRow = std::vector<int>(51, 0);
    int ups = 0;
    int finalRow = 0;
};

TEST(CreditsContent, PiecesFollowTheLineConvention) {
    Walk walk;
    int row = 1, column = 1, background = 0;
    int endColumn = 0;           // column reached when the row's previous piece ended
    bool continuing = false;     // the previous piece ended with a cursor-up
    bool drawn[51][81] = {};
    for (int line = 1; line <= kCreditsLineCount; ++line) {
        std::vector<Token> tokens = Tokens(PieceText(line), line);
        ASSERT_FALSE(tokens.empty()) << "line " << line;
        size_t first = 0;
        if (line == 2) {  // row 1 is continued from row 2 with a cursor-up
            ASSERT_EQ(tokens[0].kind, 'A');
            --row;
            ++walk.ups;
            continuing = true;
            first = 1;
        }
        if (continuing) {
            ASSERT_EQ(tokens[first].kind, 'C') << "continuation line " << line;
            EXPECT_EQ(tokens[first].count, endColumn - 1) << "continuation count of line " << line;
        }
        walk.linesPerRow[row]++;
        for (size_t i = first; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == 'C') {
                EXPECT_GE(t.count, 1);
                column += t.count;
                EXPECT_LE(column, 80) << "forward past column 80 in line " << line;
            } else if (t.kind == 'A') {
                EXPECT_GT(row, 1) << "cursor-up on row 1 in line " << line;
                --row;
                ++walk.ups;
            } else if (t.kind == 'm') {
                background = BackgroundAfter(background, t.params);
            } else {
                ASSERT_LE(column, 79) << "drawing in column 80 in line " << line;
                EXPECT_FALSE(drawn[row][column]) << "row " << row << " column " << column
                                                 << " drawn twice, line " << line;
                drawn[row][column] = true;
                ++column;
            }
        }
        bool endsWithUp = tokens.back().kind == 'A';
        EXPECT_EQ(background, 0) << "background not black at the end of line " << line;
        // Row 1's first piece is the one piece that continues without an up.
        continuing = endsWithUp || line == 1;
        endColumn = column;
        if (line == 1) {
            EXPECT_FALSE(endsWithUp);
        }
        column = 1;
        ++row;
    }
    EXPECT_EQ(row, 49);
    EXPECT_EQ(walk.ups, 43);
    std::string last = PieceText(kCreditsLineCount);
    EXPECT_EQ(last.substr(last.size() - 4), "\x1b[0m");

    const int expected[49] = {0, 2, 4, 2, 3, 1, 4, 3, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3,
                              3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1,
                              2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1};
    for (int r = 1; r <= 48; ++r) {
        EXPECT_EQ(walk.linesPerRow[r], expected[r]) << "lines on row " << r;
    }
}

// Reads assets/credits/fixed_lines.txt: line number, space, piece with ␛ for ESC.
std::map<int, std::string> FixedLines() {
    std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/assets/credits/fixed_lines.txt",
                     std::ios::binary);
    EXPECT_TRUE(in) << "fixed_lines.txt missing";
    std::map<int, std::string> lines;
    std::string raw;
    while (std::getline(in, raw)) {
        if (raw.empty() || raw[0] == '#') {
            continue;
        }
        lines[std::stoi(raw.substr(0, 2))] = raw.substr(3);
    }
    return lines;
}

// UTF-8 look-alikes of the code page 437 characters the screen uses.
const std::map<std::string, uint8_t> kCp437 = {
    {"─", 0xC4}, {"│", 0xB3}, {"┌", 0xDA}, {"┐", 0xBF}, {"└", 0xC0}, {"┘", 0xD9},
    {"█", 0xDB}, {"▄", 0xDC}, {"▀", 0xDF}, {"▌", 0xDD}, {"▐", 0xDE}, {"░", 0xB0},
    {"▒", 0xB1}, {"▓", 0xB2}, {"␛", kEsc}};

// Code page 437 bytes of a UTF-8 text; plain ASCII passes through.
std::vector<uint8_t> ToCp437(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t n = b >= 0xE0 ? 3 : 2;
        auto it = kCp437.find(text.substr(i, n));
        EXPECT_NE(it, kCp437.end()) << "unmapped character " << text.substr(i, n);
        out.push_back(it == kCp437.end() ? '?' : it->second);
        i += n;
    }
    return out;
}

TEST(CreditsContent, GivenLinesAreStoredByteForByte) {
    // Line numbers and lengths of every line kept exactly.
    const std::map<int, size_t> lengths = {
        {1, 51},  {2, 22},  {3, 54},  {4, 58},  {5, 60},  {6, 16},  {7, 56},  {8, 41},
        {9, 60},  {10, 56}, {11, 44}, {12, 21}, {13, 60}, {14, 60}, {15, 60}, {16, 10},
        {17, 60}, {18, 60}, {19, 14}, {20, 60}, {21, 7},  {22, 24}, {23, 47}, {37, 57},
        {38, 57}, {39, 37}, {71, 53}, {91, 15}};
    std::map<int, std::string> fixed = FixedLines();
    for (const auto& [line, length] : lengths) {
        ASSERT_TRUE(fixed.count(line)) << "line " << line;
        std::vector<uint8_t> want = ToCp437(fixed[line]);
        EXPECT_EQ(want.size(), length) << "fixed_lines.txt line " << line;
        std::string have = PieceText(line);
        EXPECT_EQ(std::string(want.begin(), want.end()), have) << "line " << line;
    }
    ASSERT_TRUE(fixed.count(25) && fixed.count(26));
    for (int line : {25, 26}) {
        std::vector<uint8_t> want = ToCp437(fixed[line]);
        EXPECT_EQ(std::string(want.begin(), want.end()), PieceText(line)) << "line " << line;
    }
}

// The whole screen written through the console driver, as the writer does.
struct Drawn {
    pc::TextScreen text;
    pc::AnsiConsole console;

    Drawn() {
        std::memset(&text, 0, sizeof text);
        text.columns = 80;
        text.rows = 50;
        text.fontHeight = 8;
        for (int i = 0; i < 80 * 50; ++i) {
            text.cells[2 * i] = ' ';
            text.cells[2 * i + 1] = 0x07;
        }
        pc::AnsiReset(console);
        for (int line = 1; line <= kCreditsLineCount; ++line) {
            const CreditsPiece* p = creditsPieces[line - 1];
            for (uint8_t i = 0; i < p->length; ++i) {
                pc::AnsiPut(console, text, p->bytes[i]);
            }
            pc::AnsiPut(console, text, '\r');
            pc::AnsiPut(console, text, '\n');
        }
    }
    // 1-based column and row
    uint8_t Char(int column, int row) const { return text.cells[2 * ((row - 1) * 80 + column - 1)]; }
    uint8_t Attr(int column, int row) const {
        return text.cells[2 * ((row - 1) * 80 + column - 1) + 1];
    }
    bool Blank(int column, int row) const { return Char(column, row) == ' ' && Attr(column, row) == 0x07; }
};

TEST(CreditsContent, DrawnScreenMatchesTheEditableGrid) {
    Drawn screen;
    std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/assets/credits/credits_screen.txt",
                     std::ios::binary);
    ASSERT_TRUE(in);
    std::map<char, int> legend;  // -1: never written
    std::vector<std::string> glyphs, colours;
    std::string raw;
    while (std::getline(in, raw)) {
        if (raw.rfind("colour ", 0) == 0) {
            std::string value = raw.substr(9, 2);
            legend[raw[7]] = value == "--" ? -1 : std::stoi(value, nullptr, 16);
        } else if (raw.size() > 3 && isdigit(raw[0]) && raw[3] == '|') {
            glyphs.push_back(raw.substr(4, raw.rfind('|') - 4));
        } else if (raw.rfind("   |", 0) == 0) {
            colours.push_back(raw.substr(4, raw.rfind('|') - 4));
        }
    }
    ASSERT_EQ(glyphs.size(), 48u);
    ASSERT_EQ(colours.size(), 48u);
    for (int row = 1; row <= 48; ++row) {
        std::vector<uint8_t> chars = ToCp437(glyphs[row - 1]);
        ASSERT_EQ(chars.size(), 79u) << "grid row " << row;
        ASSERT_EQ(colours[row - 1].size(), 79u) << "grid row " << row;
        for (int column = 1; column <= 79; ++column) {
            int attr = legend.at(colours[row - 1][column - 1]);
            uint8_t ch = chars[column - 1];
            if (attr < 0) {
                EXPECT_TRUE(screen.Blank(column, row)) << "row " << row << " column " << column;
            } else {
                EXPECT_EQ(screen.Char(column, row), ch) << "row " << row << " column " << column;
                EXPECT_EQ(screen.Attr(column, row), attr) << "row " << row << " column " << column;
            }
        }
    }
}

// Where each region may draw and with what.
struct Region {
    const char* name;
    int top, bottom, left, right;
    std::set<uint8_t> chars;
    std::set<uint8_t> attrs;
};

TEST(CreditsContent, ArtRowsKeepToTheirRegions) {
    const std::set<uint8_t> blocks = {0xDB, 0xDC, 0xDF, 0xDD, 0xDE, ' '};
    const std::vector<Region> regions = {
        {"title logo, second word, row 8", 8, 8, 51, 67, {0xB2, 0xDC}, {0x48, 0x08}},
        {"emblem", 8, 47, 36, 79, blocks, {0x04, 0x0C}},
        {"green landform", 12, 27, 1, 33, blocks, {0x02, 0x0A, 0x2A, 0x22}},
        {"brown strokes", 19, 48, 7, 28, {0xDB, 0xDD, 0xDE, 0xB2, 0xB1, 0xB0}, {0x06}},
    };
    Drawn screen;
    for (int row = 8; row <= 48; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (screen.Blank(column, row)) {
                continue;
            }
            bool fits = false;
            for (const Region& r : regions) {
                fits |= row >= r.top && row <= r.bottom && column >= r.left && column <= r.right &&
                        r.chars.count(screen.Char(column, row)) && r.attrs.count(screen.Attr(column, row));
            }
            EXPECT_TRUE(fits) << "row " << row << " column " << column << ": char "
                              << int(screen.Char(column, row)) << " attr "
                              << int(screen.Attr(column, row));
        }
    }
}

TEST(CreditsContent, LayoutFacts) {
    Drawn screen;
    // Column 80 and rows 49-50 stay blank; the console ends in the default colours.
    for (int row = 1; row <= 50; ++row) {
        EXPECT_TRUE(screen.Blank(80, row)) << "row " << row;
    }
    for (int row = 49; row <= 50; ++row) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_TRUE(screen.Blank(column, row)) << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(screen.console.attribute, 0x07);
    EXPECT_EQ(screen.text.cursorRow, 48);
    EXPECT_EQ(screen.text.cursorColumn, 0);

    // Row 48 holds one brown shade at column 24.
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(screen.Blank(column, 48), column != 24) << "column " << column;
    }
    EXPECT_EQ(screen.Char(24, 48), 0xB0);
    EXPECT_EQ(screen.Attr(24, 48), 0x06);

    // Rows 10 and 11 are the same cells: red 44-74, light red at 60.
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(screen.Char(column, 10), screen.Char(column, 11));
        EXPECT_EQ(screen.Attr(column, 10), screen.Attr(column, 11));
        bool bar = column >= 44 && column <= 74;
        EXPECT_EQ(screen.Char(column, 10), bar ? 0xDB : ' ') << "column " << column;
        if (bar) {
            EXPECT_EQ(screen.Attr(column, 10), column == 60 ? 0x0C : 0x04) << "column " << column;
        }
    }

    // Exactly the 19 light red cells of the highlight.
    std::set<std::pair<int, int>> light;
    for (int row = 10; row <= 16; ++row) light.insert({60, row});
    for (int row = 39; row <= 45; ++row) light.insert({60, row});
    for (int row : {19, 20, 29}) light.insert({59, row});
    for (int row : {27, 28}) light.insert({58, row});
    ASSERT_EQ(light.size(), 19u);
    for (int row = 1; row <= 50; ++row) {
        for (int column = 1; column <= 80; ++column) {
            bool lit = screen.Attr(column, row) == 0x0C && screen.Char(column, row) != ' ';
            EXPECT_EQ(lit, light.count({column, row}) == 1) << "row " << row << " column " << column;
        }
    }

    // Rows 17 and 18 are the emblem's widest: columns 39-79.
    for (int row : {17, 18}) {
        int left = 80, right = 0;
        for (int column = 36; column <= 79; ++column) {
            if (!screen.Blank(column, row)) {
                left = std::min(left, column);
                right = std::max(right, column);
            }
        }
        EXPECT_EQ(left, 39) << "row " << row;
        EXPECT_EQ(right, 79) << "row " << row;
    }

    // The landform's upper edge steps 10 columns a row on rows 12-14.
    for (int row = 12; row <= 14; ++row) {
        int start = 1 + 10 * (row - 12);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(screen.Char(start + i, row), 0xDF);
            EXPECT_EQ(screen.Attr(start + i, row), 0x2A);
            EXPECT_EQ(screen.Char(start + 5 + i, row), 0xDC);
            EXPECT_EQ(screen.Attr(start + 5 + i, row), 0x0A);
        }
        for (int column = start + 10; column <= 33; ++column) {
            EXPECT_TRUE(screen.Blank(column, row)) << "row " << row << " column " << column;
        }
    }
    // It ends at column 7 of row 27 and draws nothing below.
    EXPECT_FALSE(screen.Blank(7, 27));
    for (int column = 8; column <= 33; ++column) {
        uint8_t a = screen.Attr(column, 27);
        EXPECT_TRUE(screen.Blank(column, 27) || a == 0x06) << "column " << column;
    }
}

// Each light red cell is drawn right after "␛[1m" switched on the emblem's
// red, and the next colour change after it is "␛[0;31m" (it may come in the
// following piece).
TEST(CreditsContent, LightRedCellsAreBracketedByTheirColourChanges) {
    std::string previous;
    int lit = 0;
    bool open = false;      // a light red cell has been drawn, "0;31" still owed
    bool armed = false;     // "1" just came on red; the next token must draw
    for (int line = 20; line <= kCreditsLineCount; ++line) {
        for (const Token& t : Tokens(PieceText(line), line)) {
            if (armed) {
                EXPECT_EQ(t.kind, 'c') << "line " << line;
                armed = false;
                open = true;
                ++lit;
            }
            if (t.kind != 'm') {
                continue;
            }
            if (open) {
                EXPECT_EQ(t.params, "0;31") << "line " << line;
                open = false;
            }
            if (t.params == "1" && (previous == "0;31" || previous == "31")) {
                armed = true;
            }
            previous = t.params;
        }
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(lit, 19);
}

}  // namespace
