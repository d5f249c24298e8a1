// Composition of the terminal's cells from the emulated VGA, and the
// difference encoder that draws them in 24-bit, 256-colour or 16-colour
// terms.
#include "hosts/terminal/frame.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <charconv>

#include "display/render.h"
#include "hosts/terminal/cp437.h"
#include "hosts/terminal/symbols.h"

namespace term {

namespace {

using display::kGraphicsHeight;
using display::kGraphicsWidth;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kNoticeGrey{170, 170, 170};  // the VGA's light grey

// Every composition starts here, so the composers write only the cells they cover and the rest
// stays black. Cells are stored row by row: column x of row y is at y * columns + x.
void Clear(Frame& out, uint16_t columns, uint16_t rows) {
    out.columns = columns;
    out.rows = rows;
    out.cells.assign(size_t{columns} * rows, Cell{' ', kBlack, kBlack});
    out.cursor = CursorStyle::Hidden;
    out.cursorColumn = out.cursorRow = 0;
    out.blinks = false;
}

// The notice on a terminal of `columns` by `rows`, in the middle of `out`.
void ComposeNotice(uint16_t columns, uint16_t rows, Frame& out) {
    char text[96];
    const int length = snprintf(text, sizeof text, "Enlarge the terminal to %ux%u characters (it is %ux%u)",
                                unsigned{kMinColumns}, unsigned{kMinRows}, unsigned{columns}, unsigned{rows});
    if (out.rows == 0) return;
    const uint16_t row = out.rows / 2;
    const uint16_t shown = static_cast<uint16_t>(length < out.columns ? length : out.columns);
    const uint16_t column = static_cast<uint16_t>((out.columns - shown) / 2);
    for (uint16_t i = 0; i < shown; ++i) {
        out.cells[size_t{row} * out.columns + column + i] = Cell{static_cast<uint8_t>(text[i]), kNoticeGrey, kBlack};
    }
}

void ComposeGraphics(const pc::Machine& machine, const Rgb (&colours)[256], CellShape shape, ColourDepth depth,
                     SymbolCanvas& symbols, Frame& out) {
    symbols.Paint(machine.video, colours, kGraphicsWidth, kGraphicsHeight, FitPicture(out.columns, out.rows, shape),
                  shape, depth, out);
}

void ComposeText(const pc::Machine& machine, const Rgb (&colours)[256], uint64_t nowNs, Frame& out) {
    const pc::TextScreen& text = machine.text;
    const uint16_t columns = text.columns <= pc::kTextColumns ? text.columns : pc::kTextColumns;
    const uint16_t rows = text.rows <= pc::kMaxTextRows ? text.rows : pc::kMaxTextRows;
    const uint16_t left = static_cast<uint16_t>((out.columns - columns) / 2);
    const uint16_t top = static_cast<uint16_t>((out.rows - rows) / 2);
    const bool blinkOn = display::BlinkOn(nowNs, display::kAttributeBlinkFrames);
    out.blinks = display::AnyCellBlinks(machine);
    for (uint16_t row = 0; row < rows; ++row) {
        Cell* cell = &out.cells[(size_t{top} + row) * out.columns + left];
        for (uint16_t column = 0; column < columns; ++column, ++cell) {
            const uint16_t at = 2 * (row * text.columns + column);
            const uint8_t character = text.cells[at];
            const uint8_t attribute = text.cells[at + 1];
            const display::CellColours look = display::AttributeColours(machine, colours, attribute, blinkOn);
            *cell = Cell{kCp437ToUnicode[character], look.foreground, look.background};
        }
    }
    uint8_t first, last;
    if (pc::CursorScanLines(text, first, last) && text.cursorColumn < columns && text.cursorRow < rows) {
        // A cursor in the cell's lower half only is the underline kind.
        out.cursor = first * 2u >= text.fontHeight ? CursorStyle::Underline : CursorStyle::Block;
        out.cursorColumn = static_cast<uint16_t>(left + text.cursorColumn);
        out.cursorRow = static_cast<uint16_t>(top + text.cursorRow);
    }
}

// The 6x6x6 cube's levels and the index of the level nearest to `v`: the
// lower on a tie. The encoder asks it of every cell's two colours at every
// frame, so it is a table of the 256 values.
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
struct CubeLevelTable {
    uint8_t nearest[256];
    constexpr CubeLevelTable() : nearest() {
        for (int v = 0; v < 256; ++v) {
            uint8_t best = 0;
            for (uint8_t i = 1; i < 6; ++i) {
                const int d = kCubeLevels[i] - v, bestD = kCubeLevels[best] - v;
                if ((d < 0 ? -d : d) < (bestD < 0 ? -bestD : bestD)) best = i;
            }
            nearest[v] = best;
        }
    }
};
constexpr CubeLevelTable kNearestCubeLevel;
uint8_t NearestCubeLevel(uint8_t v) { return kNearestCubeLevel.nearest[v]; }

// The largest result is 3 * 255 * 255 = 195075, well inside an int.
uint32_t SquaredDistance(Rgb a, Rgb b) {
    const int dr = int{a.r} - b.r, dg = int{a.g} - b.g, db = int{a.b} - b.b;
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// A colour as the terminal will be told it: the 24-bit value itself, or
// the palette entry it becomes.
uint32_t Sent(Rgb c, ColourDepth depth) {
    if (depth == ColourDepth::Palette256) return NearestPaletteIndex(c);
    if (depth == ColourDepth::Colours16) return NearestAnsiIndex(c);
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// Adds SGR parameters only; the caller writes the introducer, the separator and the final m.
// Direct 0xFF8000 as a foreground becomes 38;2;255;128;0.
void AppendColour(std::string& out, bool foreground, uint32_t sent, ColourDepth depth) {
    // Each colour also sets or clears its brightness attribute, so a dark colour after a bright
    // one does not inherit it. Foreground 12 gives 1;34 and background 3 gives 25;43.
    if (depth == ColourDepth::Colours16) {
        // The bright half: bold on a foreground, blink on a background.
        out += foreground ? (sent >= 8 ? "1;3" : "22;3") : (sent >= 8 ? "5;4" : "25;4");
        out.push_back(static_cast<char>('0' + (sent & 7)));
        return;
    }
    out += foreground ? "38;" : "48;";
    if (depth == ColourDepth::Palette256) {
        out += "5;";
        AppendDecimal(out, sent);
        return;
    }
    out += "2;";
    AppendDecimal(out, sent >> 16);
    out.push_back(';');
    AppendDecimal(out, (sent >> 8) & 0xFF);
    out.push_back(';');
    AppendDecimal(out, sent & 0xFF);
}

// A space shows only its background, so its foreground need not match.
bool LooksSame(const Cell& a, const Cell& b, ColourDepth depth) {
    if (a.glyph != b.glyph) return false;
    // In 24-bit colour the values are compared directly. In the palette depths two different
    // colours count as the same when they become the same entry, which spares redrawing a cell
    // that would not change on screen.
    if (depth == ColourDepth::Direct) return a.bg == b.bg && (a.glyph == ' ' || a.fg == b.fg);
    return Sent(a.bg, depth) == Sent(b.bg, depth) && (a.glyph == ' ' || Sent(a.fg, depth) == Sent(b.fg, depth));
}

}  // namespace

void AppendDecimal(std::string& out, uint32_t value) {
    // The largest uint32_t, 4294967295, has ten digits, so the conversion always fits.
    char digits[10];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// Terminal positions count from 1 and give the row first, so column 0, row 0 becomes 1;1.
void AppendPosition(std::string& out, uint16_t column, uint16_t row) {
    out += "\x1b[";
    AppendDecimal(out, row + 1u);
    out.push_back(';');
    AppendDecimal(out, column + 1u);
    out.push_back('H');
}

// Takes the width a full-height 4:3 picture would have, caps it at the columns, then derives the
// height from the width. An unknown cell shape counts as 1 wide by 2 high: 80 by 24 cells give a
// width of 24 * 2 * 4 / 3 = 64 and a height of 24, centred at column 8. The 64-bit arithmetic
// keeps the products of large sizes from overflowing.
Area FitPicture(uint16_t columns, uint16_t rows, CellShape shape) {
    const uint64_t cellWidth = shape.width != 0 && shape.height != 0 ? shape.width : 1;
    const uint64_t cellHeight = shape.width != 0 && shape.height != 0 ? shape.height : 2;
    // width * cellWidth : height * cellHeight = 4 : 3
    uint64_t width = uint64_t{rows} * cellHeight * 4 / (3 * cellWidth);
    if (width > columns) width = columns;
    uint64_t height = (width * cellWidth * 3 * 2 + 4 * cellHeight) / (4 * cellHeight * 2);  // rounded
    if (height > rows) height = rows;
    // Rounding can bring a very narrow picture down to no rows; one is kept so that something
    // shows.
    if (height == 0 && rows > 0 && width > 0) height = 1;
    return Area{static_cast<uint16_t>((columns - width) / 2), static_cast<uint16_t>((rows - height) / 2),
                static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

Area Canvas(uint16_t columns, uint16_t rows) {
    const uint16_t width = columns < kMaxCanvasColumns ? columns : kMaxCanvasColumns;
    const uint16_t height = rows < kMaxCanvasRows ? rows : kMaxCanvasRows;
    return Area{static_cast<uint16_t>((columns - width) / 2), static_cast<uint16_t>((rows - height) / 2), width,
                height};
}

Area PictureArea(uint16_t columns, uint16_t rows, CellShape shape) {
    const Area canvas = Canvas(columns, rows);
    Area area = FitPicture(canvas.columns, canvas.rows, shape);
    area.column = static_cast<uint16_t>(area.column + canvas.column);
    area.row = static_cast<uint16_t>(area.row + canvas.row);
    return area;
}

void ComposeFrame(const pc::Machine& machine, uint64_t nowNs, uint16_t columns, uint16_t rows, CellShape shape,
                  ColourDepth depth, SymbolCanvas& symbols, Frame& out) {
    const Area canvas = Canvas(columns, rows);
    Clear(out, canvas.columns, canvas.rows);
    out.column = canvas.column;
    out.row = canvas.row;
    if (columns < kMinColumns || rows < kMinRows) {
        ComposeNotice(columns, rows, out);
        return;
    }
    Rgb colours[256];
    display::DacColours(machine, colours);
    if (machine.mode == pc::VideoMode::Graphics320) {
        ComposeGraphics(machine, colours, shape, depth, symbols, out);
    } else {
        ComposeText(machine, colours, nowNs, out);
    }
}

// Only these two exact values promise 24-bit colour; null or anything else falls back to the
// 256-colour palette.
ColourDepth DepthFromColorterm(const char* colorterm) {
    if (colorterm != nullptr && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0)) {
        return ColourDepth::Direct;
    }
    return ColourDepth::Palette256;
}

Rgb PaletteColour(uint8_t index) {
    // The system colours as xterm sets them by default.
    static constexpr Rgb kSystem[16] = {
        {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
        {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
        {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    if (index < 16) return kSystem[index];
    if (index >= 232) {
        const uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
        return Rgb{grey, grey, grey};
    }
    const uint8_t cube = static_cast<uint8_t>(index - 16);
    return Rgb{kCubeLevels[cube / 36], kCubeLevels[cube / 6 % 6], kCubeLevels[cube % 6]};
}

uint8_t NearestPaletteIndex(Rgb c) {
    // The cube's axes are independent, so its nearest entry is the nearest
    // level on each. A grey of level L lies 3 (L - mean)^2 farther than
    // the grey of the components' mean, so the nearest of the 24 is the one
    // whose level 8 + 10 k is nearest that mean: |30 k + 24 - sum| least,
    // the lower on a tie.
    const uint8_t cube =
        static_cast<uint8_t>(16 + 36 * NearestCubeLevel(c.r) + 6 * NearestCubeLevel(c.g) + NearestCubeLevel(c.b));
    const int sum = int{c.r} + c.g + c.b;
    const int k = sum < 10 ? 0 : std::min((sum - 10) / 30, 23);
    const uint8_t grey = static_cast<uint8_t>(232 + k);
    return SquaredDistance(c, PaletteColour(grey)) < SquaredDistance(c, PaletteColour(cube)) ? grey : cube;
}

Rgb AnsiColour(uint8_t index) {
    static constexpr Rgb kAnsi[16] = {
        {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
        {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
        {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
    };
    return kAnsi[index & 15];
}

uint8_t NearestAnsiIndex(Rgb c) {
    // The encoder asks this of each cell's colours twice a frame, and a
    // frame has a few hundred distinct ones: the answers are remembered, a
    // colour a slot, in a table of this thread's.
    struct Remembered {
        uint32_t colour;  // 0x01RRGGBB: the top byte marks a slot in use
        uint8_t index;
    };
    static thread_local Remembered remembered[4096];
    const uint32_t key = 1u << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    Remembered& slot = remembered[(key * 2654435761u) >> 20];
    if (slot.colour == key) return slot.index;
    uint8_t best = 0;
    for (uint8_t i = 1; i < 16; ++i) {
        if (SquaredDistance(c, AnsiColour(i)) < SquaredDistance(c, AnsiColour(best))) best = i;
    }
    slot = Remembered{key, best};
    return best;
}

void EncodeChanges(const Frame* shown, const Frame& next, std::string& out, ColourDepth depth) {
    std::string body;
    bool haveFg = false, haveBg = false;
    uint32_t fg = 0, bg = 0;                             // as sent
    uint32_t atColumn = UINT32_MAX, atRow = UINT32_MAX;  // where the terminal's cursor is
    char utf8[4];
    for (uint16_t row = 0; row < next.rows; ++row) {
        for (uint16_t column = 0; column < next.columns; ++column) {
            const size_t i = size_t{row} * next.columns + column;
            const Cell& cell = next.cells[i];
            if (shown != nullptr && LooksSame(shown->cells[i], cell, depth)) continue;
            if (atRow != row || atColumn != column) {
                AppendPosition(body, static_cast<uint16_t>(next.column + column),
                               static_cast<uint16_t>(next.row + row));
            }
            const uint32_t cellFg = Sent(cell.fg, depth), cellBg = Sent(cell.bg, depth);
            const bool needFg = cell.glyph != ' ' && (!haveFg || fg != cellFg);
            const bool needBg = !haveBg || bg != cellBg;
            if (needFg || needBg) {
                body += "\x1b[";
                if (needFg) AppendColour(body, true, cellFg, depth);
                if (needFg && needBg) body.push_back(';');
                if (needBg) AppendColour(body, false, cellBg, depth);
                body.push_back('m');
            }
            if (needFg) {
                fg = cellFg;
                haveFg = true;
            }
            bg = cellBg;
            haveBg = true;
            body.append(utf8, EncodeUtf8(cell.glyph, utf8));
            atRow = row;
            atColumn = column + 1u;
        }
    }
    const bool cursorChanged = shown == nullptr || shown->cursor != next.cursor ||
                               (next.cursor != CursorStyle::Hidden &&
                                (shown->cursorColumn != next.cursorColumn || shown->cursorRow != next.cursorRow));
    if (body.empty() && !cursorChanged) return;

    out += "\x1b[?2026h";
    if (!body.empty()) {
        out += "\x1b[?25l";  // no cursor flitting over the cells being drawn
        out += body;
    }
    if (next.cursor == CursorStyle::Hidden) {
        if (body.empty()) out += "\x1b[?25l";
    } else {
        if (shown == nullptr || shown->cursor != next.cursor) {
            out += next.cursor == CursorStyle::Underline ? "\x1b[3 q" : "\x1b[1 q";  // blinking, as the VGA's
        }
        AppendPosition(out, static_cast<uint16_t>(next.column + next.cursorColumn),
                       static_cast<uint16_t>(next.row + next.cursorRow));
        out += "\x1b[?25h";
    }
    out += "\x1b[?2026l";
}

}  // namespace term
