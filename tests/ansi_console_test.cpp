// Tests for the console device's escape-sequence driver: the colour and
// cursor vocabulary of the credits screen, the plain control bytes, the
// screen edges (clamp, wrap, scroll) and sequences that must be ignored.
#include "platform/emulated/ansi_console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

using pc::AnsiConsole;
using pc::TextScreen;

// Differs from both bytes of a blank cell (20h and 07h), so a blank written past the visible rows
// is noticed too.
constexpr uint8_t kSentinel = 0xA5;

// A blank screen of the given rows; the cells past the visible ones hold a
// sentinel so a stray write shows.
struct Screen {
    TextScreen text;
    AnsiConsole console;

    // Puts the cursor at a 0-based column and row. 50 rows go with the 8-line font and any other
    // count with the 16-line one, so both sizes in use come to 400 lines.
    explicit Screen(uint8_t rows = 50, uint8_t column = 0, uint8_t row = 0) {
        // The whole struct is zeroed before its fields are set because
        // LineFeedRunsScrollAsManyRowsAtOnce compares two of them with one memcmp, where a byte
        // left unset would count as a difference.
        std::memset(&text, 0, sizeof text);
        std::memset(text.cells, kSentinel, sizeof text.cells);
        text.columns = 80;
        text.rows = rows;
        text.fontHeight = rows == 50 ? 8 : 16;
        for (int i = 0; i < 80 * rows; ++i) {
            text.cells[2 * i] = ' ';
            text.cells[2 * i + 1] = 0x07;
        }
        text.cursorColumn = column;
        text.cursorRow = row;
        // Tests that set no attribute of their own count on 07h being the current one after this
        // reset.
        pc::AnsiReset(console);
    }

    // Sends the bytes one by one, so a sequence left open at the end of one call goes on in the
    // next. This is also the reference that AnsiWrite's batched path is compared with.
    void Feed(const std::string& bytes) {
        for (char c : bytes) {
            pc::AnsiPut(console, text, static_cast<uint8_t>(c));
        }
    }

    // A cell is a character byte followed by its attribute byte, in rows of 80: column 10 of row 5
    // is at byte 820 with its attribute at 821. Nothing checks the position, so callers keep it on
    // the screen.
    uint8_t Char(int column, int row) const { return text.cells[2 * (row * 80 + column)]; }
    uint8_t Attr(int column, int row) const { return text.cells[2 * (row * 80 + column) + 1]; }

    void Put(int column, int row, uint8_t character, uint8_t attribute) {
        text.cells[2 * (row * 80 + column)] = character;
        text.cells[2 * (row * 80 + column) + 1] = attribute;
    }

    // Starts right after the last visible row, at byte 4000 for 25 rows. It uses the present
    // text.rows: if a test lowers that after construction, the blanks of the rows given up count
    // as damage.
    bool SentinelIntact() const {
        for (size_t i = 2 * 80 * text.rows; i < sizeof text.cells; ++i) {
            if (text.cells[i] != kSentinel) {
                return false;
            }
        }
        return true;
    }
};

// Joining at run time keeps the escape byte apart from what follows. In a single literal, "\x1b"
// followed by the letter c would be read as one longer hex number.
std::string Esc(const std::string& rest) { return "\x1b" + rest; }

// --- Select graphic rendition -------------------------------------------

struct SgrCase {
    // The text between "ESC[" and "m". The expected attributes hold blink in bit 7, the background
    // in bits 4-6, intensity in bit 3 and the foreground in bits 0-2. So "30;41" from 9Ah clears
    // the foreground (98h), then sets background 4 and keeps blink and intensity: C8h.
    const char* params;
    uint8_t fromDefault;  // 07h: light grey on black
    uint8_t fromRedBg;    // 4Eh: yellow on red (intensity on)
    uint8_t fromGreenBg;  // 21h: blue on green (intensity off)
    uint8_t fromBlink;    // 9Ah: blinking light green on blue
};

// Every SGR form the credits content uses, worked out by hand from the
// colour table (black 0, red 4, green 2, brown 6, blue 1, cyan 3; +8 bright).
const SgrCase kSgrCases[] = {
    {"0", 0x07, 0x07, 0x07, 0x07},       {"0;1;36", 0x0B, 0x0B, 0x0B, 0x0B}, {"0;31", 0x04, 0x04, 0x04, 0x04},
    {"0;32", 0x02, 0x02, 0x02, 0x02},    {"0;33", 0x06, 0x06, 0x06, 0x06},   {"0;34", 0x01, 0x01, 0x01, 0x01},
    {"0;36", 0x03, 0x03, 0x03, 0x03},    {"1", 0x0F, 0x4E, 0x29, 0x9A},      {"1;30", 0x08, 0x48, 0x28, 0x98},
    {"1;30;41", 0x48, 0x48, 0x48, 0xC8}, {"1;32", 0x0A, 0x4A, 0x2A, 0x9A},   {"1;32;42", 0x2A, 0x2A, 0x2A, 0xAA},
    {"1;34", 0x09, 0x49, 0x29, 0x99},    {"1;36", 0x0B, 0x4B, 0x2B, 0x9B},   {"1;42", 0x2F, 0x2E, 0x29, 0xAA},
    {"30", 0x00, 0x48, 0x20, 0x98},      {"30;41", 0x40, 0x48, 0x40, 0xC8},  {"31", 0x04, 0x4C, 0x24, 0x9C},
    {"32", 0x02, 0x4A, 0x22, 0x9A},      {"33", 0x06, 0x4E, 0x26, 0x9E},     {"34", 0x01, 0x49, 0x21, 0x99},
    {"36", 0x03, 0x4B, 0x23, 0x9B},      {"40", 0x07, 0x0E, 0x01, 0x8A},     {"41", 0x47, 0x4E, 0x41, 0xCA},
    {"42", 0x27, 0x2E, 0x21, 0xAA},
};

// Runs each form from four attributes, because a form without a 0 changes only some bits and the
// rest must come through from whatever was there before.
TEST(AnsiConsoleSgr, ContentFormsFromSeveralStartingAttributes) {
    for (const SgrCase& c : kSgrCases) {
        // The order here has to match that of expected below, since one index picks from both.
        const uint8_t starts[] = {0x07, 0x4E, 0x21, 0x9A};
        const uint8_t expected[] = {c.fromDefault, c.fromRedBg, c.fromGreenBg, c.fromBlink};
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(testing::Message() << "ESC[" << c.params << "m from " << std::hex << int(starts[s]));
            // Column 10 leaves a blank cell to the left, where a sequence that drew or moved back
            // would show.
            Screen screen(50, 10, 5);
            screen.console.attribute = starts[s];
            screen.Feed(Esc(std::string("[") + c.params + "m") + "X");
            EXPECT_EQ(screen.console.attribute, expected[s]);
            // The sequence itself draws nothing and leaves the cursor; the
            // next character takes the new colours.
            EXPECT_EQ(screen.Char(9, 5), ' ');
            EXPECT_EQ(screen.Char(10, 5), 'X');
            EXPECT_EQ(screen.Attr(10, 5), expected[s]);
            EXPECT_EQ(screen.text.cursorColumn, 11);
            EXPECT_EQ(screen.text.cursorRow, 5);
        }
    }
}

TEST(AnsiConsoleSgr, ColourTableMapsEcmaOrderToPcColours) {
    // The two orders swap the red and blue bits: a sequence counts red as 1 and blue as 4, the
    // attribute red as 4 and blue as 1. So 3 (red and green) becomes 6, while 0, 2, 5 and 7 stay.
    const uint8_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int colour = 0; colour < 8; ++colour) {
        for (int bright = 0; bright < 2; ++bright) {
            Screen screen;
            screen.Feed(Esc("[0;" + std::string(bright ? "1;" : "") + std::to_string(30 + colour) + ";" +
                            std::to_string(40 + colour) + "m"));
            // Intensity reaches the foreground only. Bright colour 1 is sent as "0;1;31;41" and
            // gives 4 << 4 | 4 | 8 = 4Ch.
            EXPECT_EQ(screen.console.attribute, pc[colour] << 4 | pc[colour] | bright << 3)
                << "colour " << colour << " bright " << bright;
        }
    }
}

struct OtherSgrCase {
    const char* params;
    uint8_t start;
    uint8_t expected;
};

// Parameters act from left to right on the current attribute. Reversing 1Eh swaps background 1
// with foreground 6 and leaves bit 3 alone, which gives 69h. 286 is 30 modulo 256, so a parser
// that kept a single byte would turn 07h into 00h instead of leaving it.
TEST(AnsiConsoleSgr, OtherRenditionsAndOddNumbers) {
    const OtherSgrCase cases[] = {
        {"", 0x4E, 0x07},        // no parameter is 0
        {";1", 0x4E, 0x0F},      // empty first parameter is 0
        {"5", 0x07, 0x87},       // blink bit 7
        {"5;0", 0x07, 0x07},     // 0 clears blink
        {"7", 0x1E, 0x69},       // reverse swaps colours, keeps intensity
        {"7", 0x9A, 0xA9},       // and blink
        {"8", 0x1E, 0x11},       // concealed: foreground = background, dark
        {"8", 0x9F, 0x91},       // and blink stays
        {"8;0", 0x1E, 0x07},     // until the next 0
        {"4", 0x1E, 0x1E},       // underline: no effect in colour
        {"38;5;1", 0x07, 0x8F},  // no extended colours: 38 ignored, 5 blinks, 1 brightens
        {"286", 0x07, 0x07},     // saturates, never wraps round to 30
        {"0031", 0x07, 0x04},    // leading zeros are still 31
        {"31;", 0x0F, 0x07},     // trailing empty parameter is 0
    };
    for (const OtherSgrCase& c : cases) {
        Screen screen;
        screen.console.attribute = c.start;
        screen.Feed(Esc(std::string("[") + c.params + "m"));
        EXPECT_EQ(screen.console.attribute, c.expected) << "ESC[" << c.params << "m";
    }
}

TEST(AnsiConsoleSgr, ColoursSurviveLineEnds) {
    Screen screen;
    // The second sequence sets only the background, so 2Ah becomes 0Ah: the bright green
    // foreground has to last through the carriage return and line feed.
    screen.Feed(Esc("[1;32;42m") + "a\r\n" + Esc("[40m") + "b\r\n");
    EXPECT_EQ(screen.Attr(0, 0), 0x2A);
    EXPECT_EQ(screen.Attr(0, 1), 0x0A);
    EXPECT_EQ(screen.console.attribute, 0x0A);
}

// --- Cursor movement ----------------------------------------------------

struct MoveCase {
    const char* name;
    uint8_t rows;
    uint8_t column, row;  // start, 0-based
    // Built with Esc where the case needs a sequence, and bare for the control bytes.
    std::string bytes;
    uint8_t toColumn, toRow;
};

TEST(AnsiConsoleCursor, MovesAndClampsWithoutTouchingCells) {
    // Fields are 0-based with the column first, while the sequences are 1-based with the row
    // first: "[5;10H" ends at column 9, row 4. The twenty-digit count is more than 64 bits can
    // hold, so it has to saturate and stop at the edge rather than wrap to a small move.
    const MoveCase cases[] = {
        {"C default", 50, 10, 5, Esc("[C"), 11, 5},
        {"C n", 50, 0, 5, Esc("[33C"), 33, 5},
        {"C 0 is 1", 50, 10, 5, Esc("[0C"), 11, 5},
        {"C to last column", 50, 0, 5, Esc("[79C"), 79, 5},
        {"C stops at last column", 50, 70, 5, Esc("[75C"), 79, 5},
        {"C at last column", 50, 79, 5, Esc("[C"), 79, 5},
        {"C huge number", 50, 3, 5, Esc("[99999999999999999999C"), 79, 5},
        {"A default", 50, 10, 5, Esc("[A"), 10, 4},
        {"A n", 50, 10, 5, Esc("[3A"), 10, 2},
        {"A stops at row 1", 50, 10, 2, Esc("[10A"), 10, 0},
        {"A on row 1", 50, 10, 0, Esc("[A"), 10, 0},
        {"B default", 50, 10, 5, Esc("[B"), 10, 6},
        {"B stops at row 50", 50, 10, 45, Esc("[9B"), 10, 49},
        {"B stops at row 25", 25, 10, 20, Esc("[9B"), 10, 24},
        {"D default", 50, 10, 5, Esc("[D"), 9, 5},
        {"D stops at column 1", 50, 10, 5, Esc("[11D"), 0, 5},
        {"D at column 1", 50, 0, 5, Esc("[D"), 0, 5},
        {"H home", 50, 40, 30, Esc("[H"), 0, 0},
        {"H row;column", 50, 40, 30, Esc("[5;10H"), 9, 4},
        {"f row;column", 50, 40, 30, Esc("[12;61f"), 60, 11},
        {"H row only", 50, 40, 30, Esc("[7H"), 0, 6},
        {"H column only", 50, 40, 30, Esc("[;5H"), 4, 0},
        {"H zeros are 1", 50, 40, 30, Esc("[0;0H"), 0, 0},
        {"H clamps on 50 rows", 50, 0, 0, Esc("[99;99H"), 79, 49},
        {"H clamps on 25 rows", 25, 0, 0, Esc("[50;80H"), 79, 24},
        {"H last cell", 50, 0, 0, Esc("[50;80H"), 79, 49},
        {"CR", 50, 40, 7, "\r", 0, 7},
        {"BS", 50, 40, 7, "\b", 39, 7},
        {"BS at column 1", 50, 0, 7, "\b", 0, 7},
        {"BS does not go up", 50, 0, 7, "\b\b", 0, 7},
        {"BEL", 50, 40, 7, "\a", 40, 7},
        {"LF", 50, 40, 7, "\n", 40, 8},
        {"s then u", 50, 12, 34, Esc("[s") + Esc("[H") + Esc("[u"), 12, 34},
        {"u before any s", 50, 12, 34, Esc("[u"), 0, 0},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(c.rows, c.column, c.row);
        // Taken after the cursor is placed and before any byte is fed, so the comparison below
        // sees only what the sequence did.
        const TextScreen before = screen.text;
        screen.Feed(c.bytes);
        EXPECT_EQ(screen.text.cursorColumn, c.toColumn);
        EXPECT_EQ(screen.text.cursorRow, c.toRow);
        // Compares the whole cell array, including the sentinel part, so a write outside the
        // visible rows fails here without a call to SentinelIntact.
        EXPECT_EQ(std::memcmp(before.cells, screen.text.cells, sizeof before.cells), 0);
        EXPECT_EQ(screen.console.attribute, 0x07);
    }
}

// The saved row 40 no longer exists when it is restored on 25 rows, so the cursor has to land on
// the last row, 24, with its column unchanged.
TEST(AnsiConsoleCursor, RestoreClampsToAScreenWithFewerRows) {
    Screen screen(50, 70, 40);
    screen.Feed(Esc("[s"));
    screen.text.rows = 25;  // the 8x16 font back on: rows 26-50 are gone
    // Moves the cursor away from row 40, so that ending on row 24 can only come from the restored
    // position and not from pulling the present cursor back onto the screen.
    screen.text.cursorRow = 0;
    screen.Feed(Esc("[u"));
    EXPECT_EQ(screen.text.cursorColumn, 70);
    EXPECT_EQ(screen.text.cursorRow, 24);
}

// The row has to be corrected before the character is stored. Row 40 would put it at byte 6410,
// past the 4000 bytes of a 25-row screen, and the sentinel check would fail.
TEST(AnsiConsoleCursor, CursorLeftBelowAShorterScreenIsPulledBack) {
    Screen screen(25, 5, 0);
    screen.text.cursorRow = 40;
    screen.Feed("X");
    EXPECT_EQ(screen.Char(5, 24), 'X');
    EXPECT_EQ(screen.text.cursorRow, 24);
    EXPECT_EQ(screen.text.cursorColumn, 6);
    EXPECT_TRUE(screen.SentinelIntact());
}

// --- Plain bytes --------------------------------------------------------

TEST(AnsiConsolePlain, EveryByteValue) {
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        Screen screen(50, 10, 5);
        // Unlike the 07h of the blank screen, so a cell that was written can be told from one left
        // alone even when the character is a space.
        screen.console.attribute = 0x1E;
        pc::AnsiPut(screen.console, screen.text, static_cast<uint8_t>(value));
        // What a plain character does: it is drawn and the cursor moves one column on. The switch
        // lists the exceptions, so every other value, 00h, 7Fh and the upper half included, is
        // expected on the screen as it is.
        int column = 11, row = 5;
        bool drawn = true;
        switch (value) {
            case 0x07:
                column = 10;
                drawn = false;
                break;
            case 0x08:
                column = 9;
                drawn = false;
                break;
            // Counts as drawn because its cells take the current attribute; the character check
            // below makes the exception that they hold spaces.
            case 0x09: column = 16; break;  // blanks 10-15 in the current colours
            case 0x0A:
                column = 10;
                row = 6;
                drawn = false;
                break;
            case 0x0D:
                column = 0;
                drawn = false;
                break;
            // Only opens a sequence: the cursor stays and nothing shows until later bytes decide
            // what it means.
            case 0x1B:
                column = 10;
                drawn = false;
                break;
            default: break;
        }
        EXPECT_EQ(screen.text.cursorColumn, column);
        EXPECT_EQ(screen.text.cursorRow, row);
        EXPECT_EQ(screen.Char(10, 5), drawn && value != 0x09 ? value : ' ');
        EXPECT_EQ(screen.Attr(10, 5), drawn ? 0x1E : 0x07);
    }
}

// The wrap happens as soon as column 79 is filled. It is not put off until the next character, so
// the cursor is already at column 0 of row 4 before "c" arrives.
TEST(AnsiConsoleEdges, CharacterInLastColumnWrapsToNextRow) {
    Screen screen(50, 78, 3);
    screen.Feed("ab");
    EXPECT_EQ(screen.Char(78, 3), 'a');
    EXPECT_EQ(screen.Char(79, 3), 'b');
    EXPECT_EQ(screen.text.cursorColumn, 0);
    EXPECT_EQ(screen.text.cursorRow, 4);
    screen.Feed("c");
    EXPECT_EQ(screen.Char(0, 4), 'c');
}

// Wrapping out of the last cell scrolls at once, so the character just drawn ends up one row
// higher and the bottom row is blank again.
TEST(AnsiConsoleEdges, CharacterInLastCellScrolls) {
    for (uint8_t rows : {25, 50}) {
        SCOPED_TRACE(int(rows));
        Screen screen(rows, 0, 0);
        // T and U mark the first two rows: after a scroll of exactly one row, U stands where T
        // was.
        screen.Put(0, 0, 'T', 0x07);
        screen.Put(0, 1, 'U', 0x07);
        screen.text.cursorColumn = 79;
        screen.text.cursorRow = rows - 1;
        screen.Feed("Z");
        EXPECT_EQ(screen.Char(79, rows - 2), 'Z');
        EXPECT_EQ(screen.Char(79, rows - 1), ' ');
        EXPECT_EQ(screen.Char(0, 0), 'U');
        EXPECT_EQ(screen.text.cursorColumn, 0);
        EXPECT_EQ(screen.text.cursorRow, rows - 1);
        EXPECT_TRUE(screen.SentinelIntact());
    }
}

// The rows move up by one while the cursor keeps its column and stays on the last row.
TEST(AnsiConsoleEdges, LineFeedOnLastRowScrollsUpOne) {
    for (uint8_t rows : {25, 50}) {
        SCOPED_TRACE(int(rows));
        Screen screen(rows, 0, 0);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 80; ++column) {
                // Gives each row its own attribute and each neighbouring cell another character,
                // so a shift by the wrong amount shows. The largest value, 49 + 79 = 128, still
                // fits a byte.
                screen.Put(column, row, static_cast<uint8_t>(row + column), static_cast<uint8_t>(row));
            }
        }
        screen.text.cursorColumn = 33;
        screen.text.cursorRow = rows - 1;
        // Set only after the cells are filled. It differs from the old bottom row's attribute (18h
        // on 25 rows, 31h on 50), so a row that was merely left in place would not pass as the new
        // blank one.
        screen.console.attribute = 0x1E;
        screen.Feed("\n");
        for (int row = 0; row < rows - 1; ++row) {
            for (int column = 0; column < 80; ++column) {
                ASSERT_EQ(screen.Char(column, row), row + 1 + column) << column << "," << row;
                ASSERT_EQ(screen.Attr(column, row), row + 1) << column << "," << row;
            }
        }
        // The new bottom row is blank in the current colours.
        for (int column = 0; column < 80; ++column) {
            EXPECT_EQ(screen.Char(column, rows - 1), ' ');
            EXPECT_EQ(screen.Attr(column, rows - 1), 0x1E);
        }
        EXPECT_EQ(screen.text.cursorColumn, 33);
        EXPECT_EQ(screen.text.cursorRow, rows - 1);
        EXPECT_TRUE(screen.SentinelIntact());
    }
}

// From row 0, 48 line ends reach row 48, one above the last, so the top line must still be there.
// This guards against scrolling one line too early.
TEST(AnsiConsoleEdges, LineEndsDownTo49DoNotScrollOn50Rows) {
    Screen screen(50, 0, 0);
    screen.Feed("top");
    for (int i = 0; i < 48; ++i) {
        screen.Feed("\r\n");
    }
    EXPECT_EQ(screen.text.cursorRow, 48);
    EXPECT_EQ(screen.Char(0, 0), 't');
}

// --- Erasing ------------------------------------------------------------

TEST(AnsiConsoleErase, ClearScreenUsesCurrentColoursAndHomes) {
    Screen screen(25, 30, 10);
    // From 07h the colours become bright green on red, 4Ah. The cleared cells have to take that,
    // not the default 07h.
    screen.Feed("junk" + Esc("[1;32;41m") + Esc("[2J"));
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(screen.Char(column, row), ' ');
            ASSERT_EQ(screen.Attr(column, row), 0x4A);
        }
    }
    EXPECT_EQ(screen.text.cursorColumn, 0);
    EXPECT_EQ(screen.text.cursorRow, 0);
    EXPECT_TRUE(screen.SentinelIntact());
}

TEST(AnsiConsoleErase, EraseLineFromCursorToEnd) {
    for (const char* form : {"[K", "[0K"}) {
        SCOPED_TRACE(form);
        Screen screen(50, 0, 7);
        screen.Feed(std::string(80, '#'));  // fills row 7, wraps to row 8
        // Fills the row below as well, to show that the erase stops at the end of its own row. The
        // cursor is then at column 0 of row 9.
        screen.Feed(std::string(80, '#'));
        // Two rows up and 20 columns right lead from row 9 to column 20 of row 7. The background
        // changes before the erase, so the erased cells get 47h and the ones before the cursor
        // keep 07h.
        screen.Feed(Esc("[2A") + Esc("[20C") + Esc("[41m") + Esc(form));
        for (int column = 0; column < 80; ++column) {
            EXPECT_EQ(screen.Char(column, 7), column < 20 ? '#' : ' ') << column;
            EXPECT_EQ(screen.Attr(column, 7), column < 20 ? 0x07 : 0x47) << column;
            EXPECT_EQ(screen.Char(column, 8), '#') << column;
        }
        EXPECT_EQ(screen.text.cursorColumn, 20);
        EXPECT_EQ(screen.text.cursorRow, 7);
    }
}

// --- Ignored and broken sequences ----------------------------------------

struct IgnoredCase {
    const char* name;
    // Must not be empty, since the test looks at its last byte.
    std::string bytes;
    const char* row;  // expected start of row 5 afterwards, then blanks
    uint8_t column;   // expected cursor column afterwards
};

// A Y is drawn first and most cases end with an X. "YX" with the cursor at column 2 therefore
// means that the sequence was swallowed whole: nothing of it was drawn, the cursor did not move,
// and the parser was back to plain text for the X.
TEST(AnsiConsoleIgnored, SequencesThatMustNotActOrDraw) {
    // A control byte or a block character inside a sequence ends it and still has its own effect.
    // After "[31", CR returns to column 0, so the X replaces the Y, while DBh is drawn between the
    // two. The 31 is dropped, which the attribute check at the end confirms.
    const IgnoredCase cases[] = {
        {"unknown final", Esc("[5Z") + "X", "YX", 2},
        {"private mode", Esc("[?25l") + "X", "YX", 2},
        {"private marker ?", Esc("[?7l") + "X", "YX", 2},
        {"= with another final", Esc("[=3m") + "X", "YX", 2},
        {"= after a parameter", Esc("[3=h") + "X", "YX", 2},
        {"= with two parameters", Esc("[=3;7l") + "X", "YX", 2},
        {"6n with two parameters", Esc("[6;1n") + "X", "YX", 2},
        {"intermediate byte", Esc("[2 q") + "X", "YX", 2},
        {"sub-parameters", Esc("[1:2C") + "X", "YX", 2},
        {"J other than 2", Esc("[J") + Esc("[1J") + "X", "YX", 2},
        {"K other than 0", Esc("[1K") + Esc("[2K") + "X", "YX", 2},
        {"ESC and a letter", Esc("c") + "X", "YX", 2},
        {"ESC eats the letter after it", Esc("X"), "Y", 1},
        {"ESC with intermediate", Esc("(B") + "X", "YX", 2},
        {"abandoned by CR", Esc("[31") + "\rX", "X", 1},
        {"abandoned by a block", Esc("[31") + "\xdbX", "Y\xdbX", 3},
        {"abandoned by BEL", Esc("[") + "\aX", "YX", 2},
        {"abandoned ESC by LF", Esc("") + "\n", "Y", 1},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(50, 0, 5);
        screen.Feed("Y");
        screen.Feed(c.bytes);
        std::string expected = c.row;
        // Pads with blanks to the full row, so a stray character anywhere on it fails the
        // comparison.
        expected.resize(80, ' ');
        std::string row;
        for (int column = 0; column < 80; ++column) {
            row += static_cast<char>(screen.Char(column, 5));
            EXPECT_EQ(screen.Attr(column, 5), 0x07) << column;
        }
        // A line feed that ends the case takes the cursor to row 6, but the text compared is still
        // that of row 5.
        if (c.bytes.back() == '\n') {
            EXPECT_EQ(screen.text.cursorRow, 6);
        } else {
            EXPECT_EQ(screen.text.cursorRow, 5);
        }
        EXPECT_EQ(row, expected);
        EXPECT_EQ(screen.text.cursorColumn, c.column);
        EXPECT_EQ(screen.console.attribute, 0x07);
    }
}

TEST(AnsiConsoleSgr, EveryParameterIsAppliedHoweverMany) {
    struct Case {
        // The counts lie on both sides of 16 parameters in all (14 + 2, 15 + 1, 16 + 2) and go far
        // beyond it, so a list with a fixed length would lose the tail that decides the result.
        int zeros;  // 0 parameters before the last ones
        const char* tail;
        uint8_t expected;
    };
    // The zeros bring 4Eh back to 07h before the tail acts. "5;42;33" then goes 87h, A7h, A6h.
    const Case cases[] = {
        {14, "1;31", 0x0C}, {15, "36", 0x03}, {16, "1;31", 0x0C}, {40, "5;42;33", 0xA6}, {300, "1", 0x0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zeros);
        Screen screen(50, 10, 5);
        screen.console.attribute = 0x4E;
        std::string params;
        for (int i = 0; i < c.zeros; ++i) {
            params += "0;";
        }
        screen.Feed(Esc("[" + params + c.tail + "m") + "X");
        EXPECT_EQ(screen.console.attribute, c.expected);
        EXPECT_EQ(screen.Attr(10, 5), c.expected);
        EXPECT_EQ(screen.text.cursorColumn, 11);
    }
    // Many parameters for a position still move by the first ones.
    Screen screen;
    // Only the first two parameters count for a position: row 5 and column 10, which are 4 and 9
    // from 0.
    screen.Feed(Esc("[5;10;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1H"));
    EXPECT_EQ(screen.text.cursorRow, 4);
    EXPECT_EQ(screen.text.cursorColumn, 9);
}

TEST(AnsiConsoleIgnored, EscInsideASequenceStartsANewOne) {
    Screen screen(50, 10, 5);
    // The 3 of the first, unfinished sequence must be forgotten. Joined to the next digits it
    // would read 331, and the X would not turn red.
    screen.Feed(Esc("[3") + Esc("[31m") + "X");
    EXPECT_EQ(screen.Char(10, 5), 'X');
    EXPECT_EQ(screen.Attr(10, 5), 0x04);
    // Two escape bytes in a row: the second starts afresh, so the move still works and takes the
    // cursor from column 11 to 16.
    screen.Feed(Esc(Esc("[5C")));
    EXPECT_EQ(screen.text.cursorColumn, 16);
}

TEST(AnsiConsoleIgnored, ParametersDoNotLeakIntoTheNextSequence) {
    Screen screen(50, 10, 5);
    // CR abandons "7;31", and the following "[m" has no parameter of its own, so it must act as a
    // plain reset rather than pick up the numbers left behind.
    screen.Feed(Esc("[7;31") + "\r" + Esc("[m"));
    EXPECT_EQ(screen.console.attribute, 0x07);
    // CR left the cursor at column 0, so 20 and then the default 1 give 21. A 20 kept from the
    // first sequence would give 40.
    screen.Feed(Esc("[20C") + Esc("[C"));
    EXPECT_EQ(screen.text.cursorColumn, 21);
}

// --- The credits screen's row 12, written in two pieces -------------------

TEST(AnsiConsoleCredits, Row12FromTwoPieces) {
    // CP437: DFh upper half, DCh lower half, DEh right half, DBh full block,
    // DDh left half.
    const std::string first = Esc("[1;32;42m") + "\xdf\xdf\xdf\xdf\xdf" + Esc("[40m") + "\xdc\xdc\xdc\xdc\xdc" +
                              Esc("[33C") + Esc("[0;31m") + "\xde\xdb\xdb\xdb\xdb\xdf" + Esc("[6C") +
                              "\xdf\xdb\xdb\xdb" + Esc("[1m") + "\xdb" + Esc("[A");
    // Skips the 60 columns that the first piece covered, without drawing on them, and sets its
    // colours from a reset because the first piece ended with intensity on.
    const std::string second = Esc("[60C") + Esc("[0;31m") + "\xdb\xdf" + Esc("[6C") + "\xdf\xdb\xdb\xdb\xdb\xdd";

    // Row 11 counted from 0 is the credits' row 12.
    Screen screen(50, 0, 11);
    screen.Feed(first);
    // Columns 1-10, 44-49 and 56-60 drawn: the cursor stands at column 61.
    EXPECT_EQ(screen.text.cursorColumn, 60);
    EXPECT_EQ(screen.text.cursorRow, 10);
    // The first piece ends by moving up a row, so this line end brings the cursor back to the
    // start of the same row, and the second piece completes it instead of starting the next.
    screen.Feed("\r\n");
    EXPECT_EQ(screen.text.cursorColumn, 0);
    EXPECT_EQ(screen.text.cursorRow, 11);
    screen.Feed(second + "\r\n");
    EXPECT_EQ(screen.text.cursorColumn, 0);
    EXPECT_EQ(screen.text.cursorRow, 12);

    // Expected row, 1-based column ranges as the content lays them out.
    struct Span {
        // Both ends are included, so chars has to hold to - from + 1 bytes.
        int from, to;
        const char* chars;
        uint8_t attribute;
    };
    const Span spans[] = {
        {1, 5, "\xdf\xdf\xdf\xdf\xdf", 0x2A},        // light green on green
        {6, 10, "\xdc\xdc\xdc\xdc\xdc", 0x0A},       // light green on black
        {44, 49, "\xde\xdb\xdb\xdb\xdb\xdf", 0x04},  // red
        {56, 59, "\xdf\xdb\xdb\xdb", 0x04},
        {60, 60, "\xdb", 0x0C},  // light red
        {61, 62, "\xdb\xdf", 0x04},
        {69, 74, "\xdf\xdb\xdb\xdb\xdb\xdd", 0x04},
    };
    uint8_t chars[80], attrs[80];
    // Cells the pieces jump over are expected to stay blank in 07h: moving right must not paint
    // them in the current colours.
    std::memset(chars, ' ', sizeof chars);
    std::memset(attrs, 0x07, sizeof attrs);
    for (const Span& span : spans) {
        for (int column = span.from; column <= span.to; ++column) {
            chars[column - 1] = static_cast<uint8_t>(span.chars[column - span.from]);
            attrs[column - 1] = span.attribute;
        }
    }
    for (int column = 0; column < 80; ++column) {
        EXPECT_EQ(screen.Char(column, 11), chars[column]) << "column " << column + 1;
        EXPECT_EQ(screen.Attr(column, 11), attrs[column]) << "column " << column + 1;
    }
    // No other row changed.
    for (int row = 0; row < 50; ++row) {
        if (row == 11) {
            continue;
        }
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(screen.Char(column, row), ' ') << column << "," << row;
            ASSERT_EQ(screen.Attr(column, row), 0x07) << column << "," << row;
        }
    }
    EXPECT_EQ(screen.console.attribute, 0x04);
}

// --- TAB, line wrap, modes and the cursor report --------------------------

TEST(AnsiConsoleTab, BlanksInTheCurrentColoursUpToTheNextStop) {
    struct Case {
        const char* name;
        uint8_t column;
        uint8_t wrapOff;
        // Both ends are included.
        uint8_t firstBlank, lastBlank;  // on row 7
        uint8_t toColumn, toRow;
    };
    // Stops are 8 columns apart, and a TAB on a stop goes on to the next one, so column 8 blanks
    // 8-15. From column 75 the next stop would be 80, off the row: the rest of the row is blanked,
    // and the cursor wraps or, with wrap off, stays at column 79.
    const Case cases[] = {
        {"from 0", 0, 0, 0, 7, 8, 7},
        {"from 7", 7, 0, 7, 7, 8, 7},
        {"from a stop", 8, 0, 8, 15, 16, 7},
        {"near the edge wraps", 75, 0, 75, 79, 0, 8},
        {"at the last column wraps", 79, 0, 79, 79, 0, 8},
        {"near the edge, wrap off", 75, 1, 75, 79, 79, 7},
        {"at the last column, wrap off", 79, 1, 79, 79, 79, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen(50, c.column, 7);
        for (int column = 0; column < 80; ++column) {
            // Fills the row with something visible, so the loop below can tell exactly which cells
            // the TAB blanked.
            screen.Put(column, 7, 'x', 0x07);
        }
        screen.console.attribute = 0x1E;
        screen.console.wrapOff = c.wrapOff;
        screen.Feed("\t");
        for (int column = 0; column < 80; ++column) {
            const bool blank = column >= c.firstBlank && column <= c.lastBlank;
            EXPECT_EQ(screen.Char(column, 7), blank ? ' ' : 'x') << column;
            EXPECT_EQ(screen.Attr(column, 7), blank ? 0x1E : 0x07) << column;
        }
        EXPECT_EQ(screen.text.cursorColumn, c.toColumn);
        EXPECT_EQ(screen.text.cursorRow, c.toRow);
    }
}

TEST(AnsiConsoleWrap, OffOverwritesTheLastColumnOnUntilOn) {
    Screen screen(50, 77, 3);
    // With wrap off, c, d and e all land in column 79 and the last one stays, while row 4 is left
    // untouched.
    screen.Feed(Esc("[=7l") + "abcde");
    EXPECT_EQ(screen.Char(77, 3), 'a');
    EXPECT_EQ(screen.Char(78, 3), 'b');
    EXPECT_EQ(screen.Char(79, 3), 'e');
    EXPECT_EQ(screen.Char(0, 4), ' ');
    EXPECT_EQ(screen.text.cursorColumn, 79);
    EXPECT_EQ(screen.text.cursorRow, 3);
    // The cursor is still on column 79, so f replaces the e there and wraps, and g opens the next
    // row.
    screen.Feed(Esc("[=7h") + "fg");
    EXPECT_EQ(screen.Char(79, 3), 'f');
    EXPECT_EQ(screen.Char(0, 4), 'g');
    // Number 7 switches the wrap inside the console itself, so it must leave no request for the
    // caller.
    EXPECT_FALSE(pc::AnsiHasRequest(screen.console));
}

TEST(AnsiConsoleRequests, ModeSetsAndCursorReportsAreLeftForTheCaller) {
    struct Case {
        const char* bytes;
        uint8_t mode;  // kAnsiNoModeRequest when none
    };
    // The h and l forms leave the same request, and a missing number asks for mode 0. 7 is the
    // wrap switch, so it asks for no mode.
    const Case cases[] = {
        {"[=3h", 3}, {"[=19h", 19}, {"[=3l", 3}, {"[=h", 0}, {"[=1h", 1}, {"[=7h", pc::kAnsiNoModeRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Screen screen(50, 10, 5);
        screen.Feed(Esc(c.bytes));
        EXPECT_EQ(screen.console.modeRequest, c.mode);
        EXPECT_EQ(screen.text.cursorColumn, 10);
    }
    Screen screen(50, 8, 41);
    screen.Feed(Esc("[6n"));
    // An ASSERT, because the next line reads eight bytes of the reply and a shorter one would make
    // that comparison meaningless.
    ASSERT_EQ(screen.console.replyLength, 8);
    // The position is 1-based with the row first and two digits for each number: column 8, row 41
    // becomes "42;09".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen.console.reply), 8), "\x1b[42;09R");
    EXPECT_EQ(screen.text.cursorColumn, 8);
}

// Feeds the same bytes once through AnsiPut and once through AnsiWrite. Both must leave the same
// screen, cursor and scroll count, however the batched path handles a run of line feeds.
TEST(AnsiConsoleWrite, LineFeedRunsScrollAsManyRowsAtOnce) {
    // From row 45 the fourth line feed reaches the last row, so 1 and 3 do not scroll. 49, 50 and
    // 51 lie around the height of the screen, and 300 and 100000 exceed what 8 and 16 bits can
    // count.
    for (int run : {1, 3, 49, 50, 51, 300, 100000}) {
        SCOPED_TRACE(run);
        Screen bytewise(50, 4, 45), batched(50, 4, 45);
        // The blue background gives the rows that scroll in 17h instead of 07h, so their colour is
        // compared too.
        const std::string bytes = "top" + Esc("[44m") + std::string(run, '\n') + "z\n";
        for (int row = 0; row < 50; ++row) {
            bytewise.Put(0, row, static_cast<uint8_t>('A' + row % 26), 0x07);
            batched.Put(0, row, static_cast<uint8_t>('A' + row % 26), 0x07);
        }
        bytewise.Feed(bytes);
        uint32_t taken = pc::AnsiWrite(batched.console, batched.text, reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(taken, bytes.size());
        // Covers the cursor and the cells past the visible rows as well as the text.
        EXPECT_EQ(std::memcmp(&bytewise.text, &batched.text, sizeof bytewise.text), 0);
        EXPECT_EQ(bytewise.console.scrolls, batched.console.scrolls);
    }
}

// --- Random streams -----------------------------------------------------

// Bytes weighted towards the ones that drive the parser and the edges.
uint8_t RandomByte(std::mt19937& random) {
    static const char kInteresting[] = "\x1b[;0123456789ABCDHJKfmnsuhl=?\r\n\b\t\a ";
    uint32_t pick = random() % 4;
    // One call in four gives an arbitrary byte, which includes the upper half; the others draw
    // from the list, so that whole sequences come together often enough to matter.
    if (pick == 0) {
        return static_cast<uint8_t>(random());
    }
    // The - 1 leaves out the literal's closing zero byte.
    return static_cast<uint8_t>(kInteresting[random() % (sizeof kInteresting - 1)]);
}

TEST(AnsiConsoleProperty, RandomStreamsStayOnScreen) {
    // The fixed seed makes a failure come back at the same run and byte when the same build runs
    // again.
    std::mt19937 random(20240601);
    for (int run = 0; run < 200; ++run) {
        uint8_t rows = run % 2 ? 25 : 50;
        Screen screen(rows, static_cast<uint8_t>(random() % 80), static_cast<uint8_t>(random() % rows));
        for (int i = 0; i < 2000; ++i) {
            pc::AnsiPut(screen.console, screen.text, RandomByte(random));
            // Checked after every byte, so the message names the byte that moved the cursor off
            // the screen and not a later one.
            ASSERT_LT(screen.text.cursorColumn, 80) << "run " << run << " byte " << i;
            ASSERT_LT(screen.text.cursorRow, rows) << "run " << run << " byte " << i;
        }
        ASSERT_TRUE(screen.SentinelIntact()) << "run " << run;
        // Requests for another mode turn up in the stream, but nothing here carries them out, so
        // the size must be the one the screen started with.
        ASSERT_EQ(screen.text.columns, 80);
        ASSERT_EQ(screen.text.rows, rows);
    }
}

}  // namespace
