// Tests of the stored credits screen: every piece against the line convention
// (lengths, escape forms, continuation counts, cursor-ups, black background at
// line ends, column 80 and rows 49-50 untouched), the row-to-line division, the
// lines kept byte for byte, and the screen the pieces draw through the console
// driver against the layout and against the editable grid in assets/credits/:
// the rows each art region covers, its characters, colours and colour forms,
// where the strokes may shade, the credits box and the title logo beside it.
#include "credits/credits_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/emulated/ansi_console.h"
#include "platform/emulated/text_cells.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

std::string PieceText(int line) {  // 1-based line number
    const CreditsPiece* p = creditsPieces[line - 1];
    return std::string(reinterpret_cast<const char*>(p->bytes), p->length);
}

// One parsed element of a piece.
struct Token {
    char kind;           // 'C' forward, 'A' up, 'm' SGR, 'c' character
    int count = 0;       // for 'C'
    std::string params;  // for 'm'
    uint8_t ch = 0;      // for 'c'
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
    "0",    "0;1;36", "0;31", "0;32",  "0;33", "0;34", "0;36", "1",  "1;30", "1;30;41", "1;32", "1;32;42", "1;34",
    "1;36", "1;42",   "30",   "30;41", "31",   "32",   "33",   "34", "36",   "40",      "41",   "42"};
const std::set<std::string> kArtForms = {"0",       "0;31", "0;32", "0;33", "1",  "1;30;41", "1;32",
                                         "1;32;42", "1;42", "31",   "32",   "33", "40",      "42"};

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
    // Stored once is not enough: no two stored pieces may hold the same bytes.
    std::map<std::string, int> first;
    for (int line = 1; line <= kCreditsLineCount; ++line) {
        auto [it, fresh] = first.emplace(PieceText(line), line);
        if (line == 24) {
            EXPECT_EQ(it->second, 23);
        } else {
            EXPECT_TRUE(fresh) << "line " << line << " repeats line " << it->second;
        }
    }
    EXPECT_EQ(first.size(), 90u);
}

TEST(CreditsContent, EveryPieceUsesOnlyTheVocabularyWithinSixtyBytes) {
    int sixty = 0;
    std::set<std::string> used, usedByArt;
    for (int line = 1; line <= kCreditsLineCount; ++line) {
        std::string piece = PieceText(line);
        EXPECT_LE(piece.size(), 60u) << "line " << line;
        sixty += piece.size() == 60;
        const auto& forms = line >= 20 ? kArtForms : kBoxForms;
        for (const Token& t : Tokens(piece, line)) {
            if (t.kind == 'm') {
                EXPECT_TRUE(forms.count(t.params)) << "SGR " << t.params << " in line " << line;
                used.insert(t.params);
                if (line >= 20) {
                    usedByArt.insert(t.params);
                }
            } else if (t.kind == 'C') {
                EXPECT_LE(t.count, 75) << "line " << line;
            }
        }
    }
    EXPECT_GT(sixty, 1);
    // Every listed form is used, not only allowed.
    EXPECT_EQ(used, kBoxForms);
    EXPECT_EQ(usedByArt, kArtForms);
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
    int endColumn = 0;        // column reached when the row's previous piece ended
    bool continuing = false;  // the previous piece ended with a cursor-up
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
                EXPECT_FALSE(drawn[row][column])
                    << "row " << row << " column " << column << " drawn twice, line " << line;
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

    const int expected[49] = {0, 2, 4, 2, 3, 1, 4, 3, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 2,
                              2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1};
    for (int r = 1; r <= 48; ++r) {
        EXPECT_EQ(walk.linesPerRow[r], expected[r]) << "lines on row " << r;
    }
}

// Reads assets/credits/fixed_lines.txt: line number, space, piece with ␛ for ESC.
std::map<int, std::string> FixedLines() {
    std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/assets/credits/fixed_lines.txt", std::ios::binary);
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
const std::map<std::string, uint8_t> kCp437 = {{"─", 0xC4}, {"│", 0xB3}, {"┌", 0xDA}, {"┐", 0xBF}, {"└", 0xC0},
                                               {"┘", 0xD9}, {"█", 0xDB}, {"▄", 0xDC}, {"▀", 0xDF}, {"▌", 0xDD},
                                               {"▐", 0xDE}, {"░", 0xB0}, {"▒", 0xB1}, {"▓", 0xB2}, {"␛", kEsc}};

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
    const std::map<int, size_t> lengths = {{1, 51},  {2, 22},  {3, 54},  {4, 58},  {5, 60},  {6, 16},  {7, 56},
                                           {8, 41},  {9, 60},  {10, 56}, {11, 44}, {12, 21}, {13, 60}, {14, 60},
                                           {15, 60}, {16, 10}, {17, 60}, {18, 60}, {19, 14}, {20, 60}, {21, 7},
                                           {22, 24}, {23, 47}, {37, 57}, {38, 57}, {39, 37}, {71, 53}, {91, 15}};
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

// The 80x50 screen the writer starts on: blank, light grey on black.
void BlankScreen(pc::TextScreen& text) {
    std::memset(&text, 0, sizeof text);
    text.columns = 80;
    text.rows = 50;
    text.fontHeight = 8;
    pc::ClearText(text);
}

// The whole screen written through the console driver, as the writer does.
struct Drawn {
    pc::TextScreen text;
    pc::AnsiConsole console;

    Drawn() {
        BlankScreen(text);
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
    uint8_t Attr(int column, int row) const { return text.cells[2 * ((row - 1) * 80 + column - 1) + 1]; }
    bool Blank(int column, int row) const { return Char(column, row) == ' ' && Attr(column, row) == 0x07; }
};

TEST(CreditsContent, DrawnScreenMatchesTheEditableGrid) {
    Drawn screen;
    std::ifstream in(std::string(INTRO_SOURCE_DIR) + "/assets/credits/credits_screen.txt", std::ios::binary);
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
        {"title logo, second word, row 8", 8, 8, 53, 67, {0xB2, 0xDC}, {0x48, 0x08}},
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
            EXPECT_TRUE(fits) << "row " << row << " column " << column << ": char " << int(screen.Char(column, row))
                              << " attr " << int(screen.Attr(column, row));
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

    // No row of the bowl reaches out of columns 39-79.
    for (int row = 19; row <= 27; ++row) {
        for (int column = 1; column <= 80; ++column) {
            bool red = !screen.Blank(column, row) && (screen.Attr(column, row) & 0x07) == 0x04;
            EXPECT_FALSE(red && (column < 39 || column > 79)) << "row " << row << " column " << column;
        }
    }

    // The landform fills the left edge from row 12 down to row 27.
    for (int row = 12; row <= 27; ++row) {
        EXPECT_EQ(screen.Attr(1, row) & 0x07, 0x02) << "row " << row;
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
    bool open = false;   // a light red cell has been drawn, "0;31" still owed
    bool armed = false;  // "1" just came on red; the next token must draw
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

// The art regions of rows 8-48, told apart by their colours.
enum class Art { kNone, kLogo, kEmblem, kLand, kRoots };

Art ArtOf(const Drawn& screen, int column, int row) {
    if (row < 8 || screen.Blank(column, row)) {
        return Art::kNone;
    }
    switch (screen.Attr(column, row)) {
        case 0x48:
        case 0x08: return Art::kLogo;
        case 0x04:
        case 0x0C: return Art::kEmblem;
        case 0x02:
        case 0x0A:
        case 0x2A:
        case 0x22: return Art::kLand;
        case 0x06: return Art::kRoots;
        default: return Art::kNone;
    }
}

// Which rows each region draws on: every row of its span, and no other.
TEST(CreditsContent, EachRegionDrawsOnEveryRowOfItsSpan) {
    struct Span {
        const char* name;
        Art art;
        std::set<int> rows;
    };
    auto range = [](int a, int b) {
        std::set<int> r;
        for (int i = a; i <= b; ++i) r.insert(i);
        return r;
    };
    std::set<int> roots = range(19, 46);
    roots.insert(48);  // row 47 draws only the emblem
    const std::vector<Span> spans = {
        {"title logo", Art::kLogo, {8}},
        {"emblem", Art::kEmblem, range(8, 47)},
        {"green landform", Art::kLand, range(12, 27)},
        {"brown strokes", Art::kRoots, roots},
    };
    Drawn screen;
    for (const Span& span : spans) {
        for (int row = 8; row <= 50; ++row) {
            bool present = false;
            for (int column = 1; column <= 80; ++column) {
                present |= ArtOf(screen, column, row) == span.art;
            }
            EXPECT_EQ(present, span.rows.count(row) == 1) << span.name << ", row " << row;
        }
    }
}

// The colour forms each region is drawn with: every SGR sequence of lines
// 20-91 counts for the next cell drawn after it.
TEST(CreditsContent, EachRegionUsesItsOwnColourForms) {
    const std::map<Art, std::set<std::string>> forms = {
        {Art::kLogo, {"1;30;41", "40"}},
        {Art::kEmblem, {"0;31", "31", "1"}},
        // The given line 38 lights the landform with "1" as well.
        {Art::kLand, {"32", "0;32", "1;32", "1;42", "1;32;42", "40", "42", "1"}},
        {Art::kRoots, {"33", "0;33"}},
    };
    // Replays lines 20-91 on top of lines 1-19 to know where each character lands.
    Drawn screen;
    int row = 8;
    std::vector<std::string> pending;
    for (int line = 20; line <= kCreditsLineCount; ++line) {
        int column = 1;
        for (const Token& t : Tokens(PieceText(line), line)) {
            if (t.kind == 'C') {
                column += t.count;
            } else if (t.kind == 'A') {
                --row;
            } else if (t.kind == 'm') {
                pending.push_back(t.params);
            } else {
                Art art = ArtOf(screen, column, row);
                for (const std::string& form : pending) {
                    EXPECT_TRUE(forms.count(art) && forms.at(art).count(form))
                        << "\"" << form << "\" before row " << row << " column " << column;
                }
                pending.clear();
                ++column;
            }
        }
        ++row;
    }
    EXPECT_EQ(pending, std::vector<std::string>{"0"});  // the reset at the end of line 91
}

TEST(CreditsContent, LandformHalfBlocksAreLightGreenAndFullBlocksMostlyGreen) {
    Drawn screen;
    int green = 0, light = 0;
    for (int row = 12; row <= 27; ++row) {
        for (int column = 1; column <= 33; ++column) {
            if (ArtOf(screen, column, row) != Art::kLand) {
                continue;
            }
            uint8_t ch = screen.Char(column, row);
            uint8_t fg = screen.Attr(column, row) & 0x0F;
            if (ch == 0xDB) {
                (fg == 0x02 ? green : light)++;
            } else if (ch != ' ') {
                EXPECT_EQ(fg, 0x0A) << "half block at row " << row << " column " << column;
            }
        }
    }
    EXPECT_GT(green, 4 * light);
    EXPECT_GT(light, 0);
}

// Diagonal bands ▄▄▄▀▀▀ in light green on green run down to the left across
// rows 15-20, 6 columns a row (the one through row 18's given line starts at
// column 28 of row 15 and leaves the screen on row 20).
TEST(CreditsContent, LandformBandsStepSixColumnsARow) {
    Drawn screen;
    for (int row = 15; row <= 20; ++row) {
        int start = 28 - 6 * (row - 15);
        for (int i = 0; i < 6; ++i) {
            int column = start + i;
            if (column < 1) {
                continue;
            }
            EXPECT_EQ(screen.Char(column, row), i < 3 ? 0xDC : 0xDF) << "row " << row << " column " << column;
            EXPECT_EQ(screen.Attr(column, row), 0x2A) << "row " << row << " column " << column;
        }
    }
}

// The strokes: at most two columns side by side, and shades only from row 36
// down, each column turning ▓, then ▒, then ░ and never solid again below.
TEST(CreditsContent, BrownStrokesAreThinAndFadeOnlyTowardsTheirEnds) {
    const std::map<uint8_t, int> level = {{0xDB, 0}, {0xDD, 0}, {0xDE, 0}, {0xB2, 1}, {0xB1, 2}, {0xB0, 3}};
    Drawn screen;
    for (int column = 1; column <= 80; ++column) {
        int lightest = 0;
        for (int row = 8; row <= 48; ++row) {
            if (ArtOf(screen, column, row) != Art::kRoots) {
                continue;
            }
            ASSERT_TRUE(level.count(screen.Char(column, row))) << "row " << row << " column " << column;
            int l = level.at(screen.Char(column, row));
            if (l > 0) {
                EXPECT_GE(row, 36) << "shade at row " << row << " column " << column;
            }
            EXPECT_GE(l, lightest) << "darker below a shade at row " << row << " column " << column;
            lightest = std::max(lightest, l);
        }
    }
    for (int row = 19; row <= 48; ++row) {
        int run = 0;
        for (int column = 1; column <= 80; ++column) {
            run = ArtOf(screen, column, row) == Art::kRoots ? run + 1 : 0;
            EXPECT_LE(run, 2) << "row " << row << " column " << column;
        }
    }
}

// The bars: three pillars hang from the first bar down to row 16 and stand
// on the second, which repeats the first's solid rows.
TEST(CreditsContent, EmblemBarsHaveThreePillars) {
    Drawn screen;
    auto runs = [&](int row) {
        int count = 0;
        for (int column = 36; column <= 80; ++column) {
            bool on = ArtOf(screen, column, row) == Art::kEmblem;
            bool before = column > 36 && ArtOf(screen, column - 1, row) == Art::kEmblem;
            count += on && !before;
        }
        return count;
    };
    for (int row : {12, 13, 14, 15, 16, 39, 40, 41, 42, 43}) {
        EXPECT_EQ(runs(row), 3) << "row " << row;
    }
    for (int row : {44, 45}) {
        for (int column = 36; column <= 80; ++column) {
            EXPECT_EQ(screen.Char(column, row), screen.Char(column, 10)) << "row " << row << " column " << column;
            EXPECT_EQ(screen.Attr(column, row), screen.Attr(column, 10)) << "row " << row << " column " << column;
        }
    }
}

// Lines 1-19 alone draw the credits box of the mock-up and leave the cursor
// at column 1 of row 8.
TEST(CreditsContent, BoxLinesDrawTheMockUp) {
    const char* const mockUp[7] = {
        "   ┌────────────────────────────────────┐", "   │    ─ VeLKoRiN Productions '93 ─    │",
        "   │                                    │", "   │           Coding: BraxoN           │",
        "   │                                    │", "   │   VGA: Tavik     ANSi: DuskWhirl   │",
        "   └────────────────────────────────────┘",
    };
    pc::TextScreen text;
    BlankScreen(text);
    pc::AnsiConsole console;
    pc::AnsiReset(console);
    for (int line = 1; line <= 19; ++line) {
        for (char b : PieceText(line)) pc::AnsiPut(console, text, static_cast<uint8_t>(b));
        pc::AnsiPut(console, text, '\r');
        pc::AnsiPut(console, text, '\n');
    }
    EXPECT_EQ(text.cursorRow, 7);
    EXPECT_EQ(text.cursorColumn, 0);
    for (int row = 1; row <= 7; ++row) {
        std::vector<uint8_t> want = ToCp437(mockUp[row - 1]);
        ASSERT_EQ(want.size(), 41u);
        for (int column = 1; column <= 41; ++column) {
            EXPECT_EQ(text.cells[2 * ((row - 1) * 80 + column - 1)], want[column - 1])
                << "row " << row << " column " << column;
        }
    }
    // The text lines' colours, a letter per cell from the first column given:
    // w light grey, k dark grey, c cyan, C light cyan, b blue, B light blue.
    struct Colours {
        int row, first;
        const char* letters;
    };
    const Colours words[] = {
        {2, 9, "w"},       {2, 11, "kccCCcck"}, {2, 20, "kkccCCCcckk"}, {2, 32, "kkk"},       {2, 36, "w"},
        {4, 16, "BBbbkk"}, {4, 22, "w"},        {4, 24, "CCcckk"},      {6, 8, "Bbk"},        {6, 11, "w"},
        {6, 13, "CCcck"},  {6, 23, "Bbbk"},     {6, 27, "w"},           {6, 29, "CCCccckkk"},
    };
    const std::map<char, uint8_t> attr = {{'w', 0x07}, {'k', 0x08}, {'c', 0x03}, {'C', 0x0B}, {'b', 0x01}, {'B', 0x09}};
    for (const Colours& w : words) {
        for (int i = 0; w.letters[i]; ++i) {
            int column = w.first + i;
            EXPECT_EQ(text.cells[2 * ((w.row - 1) * 80 + column - 1) + 1], attr.at(w.letters[i]))
                << "row " << w.row << " column " << column;
        }
    }

    // The frame's shading along its diagonal: light cyan, cyan, dark grey.
    struct Shade {
        int row, first, last;
        uint8_t attr;
    };
    const Shade frame[] = {
        {1, 4, 7, 0x0B},   {1, 8, 10, 0x03},  {1, 11, 41, 0x08}, {7, 4, 34, 0x08},
        {7, 35, 37, 0x03}, {7, 38, 41, 0x0B}, {2, 4, 4, 0x0B},   {3, 4, 4, 0x0B},
        {4, 4, 4, 0x03},   {5, 4, 4, 0x03},   {6, 4, 4, 0x08},   {2, 41, 41, 0x08},
        {3, 41, 41, 0x03}, {4, 41, 41, 0x03}, {5, 41, 41, 0x0B}, {6, 41, 41, 0x0B},
    };
    for (const Shade& s : frame) {
        for (int column = s.first; column <= s.last; ++column) {
            EXPECT_EQ(text.cells[2 * ((s.row - 1) * 80 + column - 1) + 1], s.attr)
                << "row " << s.row << " column " << column;
        }
    }

    // Beside the box only the title logo's two words: block characters in
    // the row's colours on black, shade characters dark grey on red.
    struct LogoRow {
        int row, left, right;
        std::set<uint8_t> blocks, blockAttrs;
    };
    const std::set<uint8_t> firstWord = {0xDC, 0xDB, 0xDF}, shades = {0xB0, 0xB1, 0xB2};
    const LogoRow logo[] = {
        {1, 0, 0, {}, {}},
        {2, 54, 64, firstWord, {0x08}},
        {3, 54, 64, firstWord, {0x08, 0x04}},
        {4, 54, 64, firstWord, {0x04}},
        {5, 0, 0, {}, {}},
        {6, 51, 67, firstWord, {0x04}},
        {7, 51, 67, firstWord, {0x04}},
    };
    for (const LogoRow& l : logo) {
        for (int column = 42; column <= 80; ++column) {
            uint8_t ch = text.cells[2 * ((l.row - 1) * 80 + column - 1)];
            uint8_t a = text.cells[2 * ((l.row - 1) * 80 + column - 1) + 1];
            if (ch == ' ' && (a & 0x70) == 0) {
                continue;
            }
            bool inside = column >= l.left && column <= l.right;
            bool fits = inside && ((l.blocks.count(ch) && l.blockAttrs.count(a)) || (shades.count(ch) && a == 0x48));
            EXPECT_TRUE(fits) << "row " << l.row << " column " << column << ": char " << int(ch) << " attr " << int(a);
        }
    }
}

}  // namespace
