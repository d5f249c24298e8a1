// The console device's escape-sequence driver: parses ESC [ sequences one
// byte at a time and draws everything else into the text cells at the BIOS
// cursor, scrolling the screen as the BIOS teletype path would.
#include "platform/emulated/ansi_console.h"

#include <stdint.h>
#include <string.h>

namespace pc {
namespace {

enum State : uint8_t {
    kText = 0,    // plain bytes
    kEscape,      // after ESC
    kEscapeSkip,  // ESC + intermediates: waiting for the final, ignored
    kCsi,         // after ESC [: collecting parameters
    kCsiSkip,     // a sequence already known to be ignored: wait for final
};

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBlank = 0x20;

// ECMA-48 colour number (0 black .. 7 white) to the PC attribute's RGB bits,
// which put blue in bit 0 and red in bit 2.
constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

uint8_t* Cell(TextScreen& screen, uint8_t column, uint8_t row) {
    return &screen.cells[2 * (row * screen.columns + column)];
}

void Blank(TextScreen& screen, uint8_t row, uint8_t fromColumn, uint8_t attribute) {
    for (uint8_t column = fromColumn; column < screen.columns; ++column) {
        uint8_t* cell = Cell(screen, column, row);
        cell[0] = kBlank;
        cell[1] = attribute;
    }
}

// The BIOS scroll-up of the whole window by `count` rows (at most all of
// them); only the visible rows move, the rest of the buffer is never touched.
void ScrollUp(TextScreen& screen, uint8_t attribute, uint8_t count) {
    if (count > screen.rows) {
        count = screen.rows;
    }
    const uint16_t rowBytes = 2 * screen.columns;
    memmove(screen.cells, screen.cells + rowBytes * count, rowBytes * (screen.rows - count));
    for (uint8_t row = screen.rows - count; row < screen.rows; ++row) {
        Blank(screen, row, 0, attribute);
    }
}

void LineFeed(AnsiConsole& console, TextScreen& screen) {
    if (screen.cursorRow + 1 < screen.rows) {
        ++screen.cursorRow;
    } else {
        ScrollUp(screen, console.attribute, 1);
        ++console.scrolls;
    }
}

void Draw(AnsiConsole& console, TextScreen& screen, uint8_t character) {
    uint8_t* cell = Cell(screen, screen.cursorColumn, screen.cursorRow);
    cell[0] = character;
    cell[1] = console.attribute;
    if (screen.cursorColumn + 1 < screen.columns) {
        ++screen.cursorColumn;
    } else if (console.wrapOff == 0) {
        screen.cursorColumn = 0;
        LineFeed(console, screen);
    }
}

// DOS expands a TAB on the console to blanks up to the next stop of 8. The
// last column ends it however the row ends there (wrapped or overwritten).
void Tab(AnsiConsole& console, TextScreen& screen) {
    bool last;
    do {
        last = screen.cursorColumn + 1 >= screen.columns;
        Draw(console, screen, kBlank);
    } while (!last && screen.cursorColumn % 8 != 0);
}

void PlainByte(AnsiConsole& console, TextScreen& screen, uint8_t byte) {
    switch (byte) {
        case kEsc: console.state = kEscape; return;
        case 0x0D: screen.cursorColumn = 0; return;
        case 0x0A: LineFeed(console, screen); return;
        case 0x08:
            if (screen.cursorColumn > 0) {
                --screen.cursorColumn;
            }
            return;
        case 0x09: Tab(console, screen); return;
        case 0x07: return;
        default: Draw(console, screen, byte); return;
    }
}

// A count parameter: missing or 0 means 1.
uint8_t Count(const AnsiConsole& console) {
    if (console.paramCount == 0 || console.params[0] == 0) {
        return 1;
    }
    return console.params[0];
}

// A 1-based position parameter as a 0-based index clamped below limit.
uint8_t Position(const AnsiConsole& console, uint8_t index, uint8_t limit) {
    uint8_t value = index < console.paramCount ? console.params[index] : 0;
    if (value == 0) {
        value = 1;
    }
    return value > limit ? limit - 1 : value - 1;
}

uint8_t Forward(uint8_t from, uint8_t count, uint8_t limit) {
    uint16_t to = from + count;
    return to >= limit ? limit - 1 : static_cast<uint8_t>(to);
}

uint8_t Back(uint8_t from, uint8_t count) { return count >= from ? 0 : from - count; }

void Rendition(uint8_t& attribute, uint8_t value) {
    if (value == 0) {
        attribute = kDefaultAttribute;
    } else if (value == 1) {
        attribute |= 0x08;
    } else if (value == 5) {
        attribute |= 0x80;
    } else if (value == 7) {
        attribute = static_cast<uint8_t>((attribute & 0x88) | ((attribute & 0x07) << 4) | ((attribute >> 4) & 0x07));
    } else if (value == 8) {
        attribute = static_cast<uint8_t>((attribute & 0xF0) | ((attribute >> 4) & 0x07));
    } else if (value >= 30 && value <= 37) {
        attribute = static_cast<uint8_t>((attribute & 0xF8) | kPcColour[value - 30]);
    } else if (value >= 40 && value <= 47) {
        attribute = static_cast<uint8_t>((attribute & 0x8F) | (kPcColour[value - 40] << 4));
    }
}

// Two decimal digits, as the cursor report gives rows and columns.
void TwoDigits(uint8_t* out, uint8_t value) {
    out[0] = static_cast<uint8_t>('0' + value / 10 % 10);
    out[1] = static_cast<uint8_t>('0' + value % 10);
}

void Report(AnsiConsole& console, const TextScreen& screen) {
    uint8_t* r = console.reply;
    r[0] = kEsc;
    r[1] = '[';
    TwoDigits(r + 2, static_cast<uint8_t>(screen.cursorRow + 1));
    r[4] = ';';
    TwoDigits(r + 5, static_cast<uint8_t>(screen.cursorColumn + 1));
    r[7] = 'R';
    console.replyLength = kAnsiReplyBytes;
}

// ESC [ = n h and ESC [ = n l: a BIOS mode set, or for 7 the line wrap.
void ExecuteMode(AnsiConsole& console, uint8_t final) {
    if ((final != 'h' && final != 'l') || console.paramCount > 1) {
        return;
    }
    const uint8_t mode = console.paramCount == 1 ? console.params[0] : 0;
    if (mode == 7) {
        console.wrapOff = final == 'l' ? 1 : 0;
    } else {
        console.modeRequest = mode;
    }
}

void Execute(AnsiConsole& console, TextScreen& screen, uint8_t final) {
    if (console.modeSequence != 0) {
        ExecuteMode(console, final);
        return;
    }
    switch (final) {
        case 'A': screen.cursorRow = Back(screen.cursorRow, Count(console)); break;
        case 'B': screen.cursorRow = Forward(screen.cursorRow, Count(console), screen.rows); break;
        case 'C': screen.cursorColumn = Forward(screen.cursorColumn, Count(console), screen.columns); break;
        case 'D': screen.cursorColumn = Back(screen.cursorColumn, Count(console)); break;
        case 'H':
        case 'f':
            screen.cursorRow = Position(console, 0, screen.rows);
            screen.cursorColumn = Position(console, 1, screen.columns);
            break;
        case 'J':
            if (console.paramCount == 1 && console.params[0] == 2) {
                for (uint8_t row = 0; row < screen.rows; ++row) {
                    Blank(screen, row, 0, console.attribute);
                }
                screen.cursorColumn = 0;
                screen.cursorRow = 0;
                ++console.clears;
            }
            break;
        case 'K':
            if (console.paramCount == 0 || (console.paramCount == 1 && console.params[0] == 0)) {
                Blank(screen, screen.cursorRow, screen.cursorColumn, console.attribute);
            }
            break;
        case 's':
            console.savedColumn = screen.cursorColumn;
            console.savedRow = screen.cursorRow;
            break;
        case 'u':
            screen.cursorColumn = console.savedColumn < screen.columns ? console.savedColumn : screen.columns - 1;
            screen.cursorRow = console.savedRow < screen.rows ? console.savedRow : screen.rows - 1;
            break;
        case 'm':
            // The parameters were applied to sgrAttribute as they ended.
            if (console.paramCount == 0) {
                Rendition(console.sgrAttribute, 0);
            }
            console.attribute = console.sgrAttribute;
            break;
        case 'n':
            if (console.paramCount == 1 && console.params[0] == 6) {
                Report(console, screen);
            }
            break;
        default: break;
    }
}

void BeginParameter(AnsiConsole& console) {
    console.value = 0;
    if (console.paramCount < 255) {
        ++console.paramCount;
    }
}

// The parameter read so far is complete: kept if there is room, and applied
// to the rendition the sequence would select, so any number of them count.
void EndParameter(AnsiConsole& console) {
    const uint8_t index = static_cast<uint8_t>(console.paramCount - 1);
    if (index < kAnsiMaxParams) {
        console.params[index] = console.value;
    }
    Rendition(console.sgrAttribute, console.value);
}

void CsiByte(AnsiConsole& console, TextScreen& screen, uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (console.paramCount == 0) {
            BeginParameter(console);
        }
        uint16_t value = console.value * 10 + (byte - '0');
        console.value = value > 255 ? 255 : static_cast<uint8_t>(value);
    } else if (byte == ';') {
        // An empty parameter before the separator counts as 0.
        if (console.paramCount == 0) {
            BeginParameter(console);
        }
        EndParameter(console);
        BeginParameter(console);
    } else if (byte == '=' && console.paramCount == 0 && console.modeSequence == 0) {
        console.modeSequence = 1;
    } else if (byte >= 0x3A && byte <= 0x3F) {
        // ':' sub-parameters and the other private markers: not ours.
        console.state = kCsiSkip;
    } else if (byte >= 0x20 && byte <= 0x2F) {
        console.state = kCsiSkip;
    } else {
        if (console.paramCount != 0) {
            EndParameter(console);
        }
        console.state = kText;
        Execute(console, screen, byte);
    }
}

// Pulls a cursor left past the bottom of a shorter screen back onto it.
void KeepCursorOnScreen(TextScreen& screen) {
    if (screen.cursorColumn >= screen.columns) {
        screen.cursorColumn = screen.columns - 1;
    }
    if (screen.cursorRow >= screen.rows) {
        screen.cursorRow = screen.rows - 1;
    }
}

}  // namespace

void AnsiReset(AnsiConsole& console) {
    console.state = kText;
    for (uint8_t& param : console.params) {
        param = 0;
    }
    console.paramCount = 0;
    console.value = 0;
    console.modeSequence = 0;
    console.sgrAttribute = kDefaultAttribute;
    console.attribute = kDefaultAttribute;
    console.wrapOff = 0;
    console.modeRequest = kAnsiNoModeRequest;
    console.replyLength = 0;
    console.savedColumn = 0;
    console.savedRow = 0;
    console.scrolls = 0;
    console.clears = 0;
}

void AnsiPut(AnsiConsole& console, TextScreen& screen, uint8_t byte) {
    KeepCursorOnScreen(screen);

    // Inside any sequence only the printable ASCII range (20h-7Eh) can
    // continue it; ESC restarts, anything else ends it and is plain text.
    if (console.state != kText) {
        if (byte == kEsc) {
            console.state = kEscape;
            return;
        }
        if (byte < 0x20 || byte > 0x7E) {
            console.state = kText;
        }
    }

    switch (console.state) {
        case kText: PlainByte(console, screen, byte); break;
        case kEscape:
            if (byte == '[') {
                console.state = kCsi;
                console.paramCount = 0;
                console.modeSequence = 0;
                console.sgrAttribute = console.attribute;
            } else if (byte <= 0x2F) {
                console.state = kEscapeSkip;
            } else {
                console.state = kText;
            }
            break;
        case kEscapeSkip:
            if (byte >= 0x30) {
                console.state = kText;
            }
            break;
        case kCsi: CsiByte(console, screen, byte); break;
        case kCsiSkip:
            if (byte >= 0x40) {
                console.state = kText;
            }
            break;
    }
}

bool AnsiHasRequest(const AnsiConsole& console) {
    return console.modeRequest != kAnsiNoModeRequest || console.replyLength != 0;
}

uint32_t AnsiWrite(AnsiConsole& console, TextScreen& screen, const uint8_t* bytes, uint32_t length) {
    uint32_t i = 0;
    while (i < length) {
        KeepCursorOnScreen(screen);
        if (console.state == kText && bytes[i] == 0x0A && screen.cursorRow + 1 == screen.rows) {
            uint32_t run = 1;
            while (i + run < length && bytes[i + run] == 0x0A) {
                ++run;
            }
            ScrollUp(screen, console.attribute, run > 255 ? 255 : static_cast<uint8_t>(run));
            console.scrolls = static_cast<uint16_t>(console.scrolls + run);
            i += run;
            continue;
        }
        AnsiPut(console, screen, bytes[i++]);
        if (AnsiHasRequest(console)) {
            break;
        }
    }
    return i;
}

}  // namespace pc
