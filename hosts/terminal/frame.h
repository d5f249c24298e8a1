// The emulated VGA as a grid of terminal cells: mode 13h as symbols
// (symbols.h) fitted to the terminal at the monitor's 4:3, the text modes
// one character per cell in code page 437's glyphs; both in the DAC's
// colours.
// And the bytes that bring a terminal from one such grid to the next.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "display/render.h"
#include "platform/emulated/machine.h"

namespace term {

// The credits screen is 80 columns by 50 rows of characters, one terminal
// cell each: nothing smaller shows it.
constexpr uint16_t kMinColumns = 80;
constexpr uint16_t kMinRows = 50;

using display::Rgb;

enum class CursorStyle : uint8_t { Hidden, Underline, Block };

struct Cell {
    uint32_t glyph;  // Unicode code point
    Rgb fg, bg;
};

struct Frame {
    uint16_t columns = 0, rows = 0;
    uint16_t column = 0, row = 0;  // the terminal's cell its first cell is drawn in
    std::vector<Cell> cells;       // row-major
    CursorStyle cursor = CursorStyle::Hidden;
    uint16_t cursorColumn = 0, cursorRow = 0;  // within the frame
    // Some cell's look depends on the blink phase (attribute bit 7).
    bool blinks = false;
};

// The terminal's character cell in pixels, when it tells (TIOCGWINSZ);
// zero for unknown, taken as twice as high as wide.
struct CellShape {
    uint32_t width = 0, height = 0;
};

// A rectangle of terminal cells.
struct Area {
    uint16_t column, row, columns, rows;
};

// The largest area of a terminal of `columns` by `rows` cells of `shape`
// that shows a 4:3 picture, centred.
Area FitPicture(uint16_t columns, uint16_t rows, CellShape shape);

// The most cells a frame is drawn in: the title picture's 320x200 pixels at
// a cell each at most (more cells would show nothing more of it), and more
// than the text screens' 80x50. A larger terminal is drawn in a centred
// area of this size and left blank around it, so that what a frame costs in
// memory and time does not grow with the terminal.
constexpr uint16_t kMaxCanvasColumns = 320;
constexpr uint16_t kMaxCanvasRows = 200;

// The cells of a terminal of `columns` by `rows` that frames are drawn in:
// all of them, up to kMaxCanvasColumns x kMaxCanvasRows at its centre.
Area Canvas(uint16_t columns, uint16_t rows);

// Where the picture goes on such a terminal: FitPicture within Canvas, in
// the terminal's cells.
Area PictureArea(uint16_t columns, uint16_t rows, CellShape shape);

// How colours are sent: as 24-bit values (SGR 38;2 and 48;2) where the
// terminal says it shows them, else as the nearest entry of the 256-colour
// palette (SGR 38;5 and 48;5), which plain tmux, screen and older
// terminals know, or as the nearest of the 16 ANSI colours (SGR 30-37 and
// 40-47, bold for the bright foregrounds and blink for the bright
// backgrounds, as the Linux console takes them).
enum class ColourDepth : uint8_t { Direct, Palette256, Colours16 };

class SymbolCanvas;

// The machine's screen at `nowNs` on a terminal of this size; `out` is
// resized to its Canvas and placed there. Mode 13h is drawn by `symbols` in
// `depth`'s colours, at 4:3 in FitPicture's area of the canvas. A terminal
// below kMinColumns x kMinRows shows a notice instead.
void ComposeFrame(const pc::Machine& machine, uint64_t nowNs, uint16_t columns, uint16_t rows, CellShape shape,
                  ColourDepth depth, SymbolCanvas& symbols, Frame& out);

// Direct when COLORTERM (null when unset) is "truecolor" or "24bit".
ColourDepth DepthFromColorterm(const char* colorterm);

// The 256-colour palette's colour at `index` (xterm's values: 16 system
// colours, the 6x6x6 cube from 16, the 24 greys from 232).
Rgb PaletteColour(uint8_t index);

// The palette entry nearest to `c` (least squared distance), among the cube
// and the greys only: entries 0-15 are whatever the user's terminal theme
// makes them.
uint8_t NearestPaletteIndex(Rgb c);

// The 16 ANSI colours in their order (black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) as the Linux console shows
// them: the VGA's own text colours.
Rgb AnsiColour(uint8_t index);

// The ANSI colour nearest to `c` (least squared distance).
uint8_t NearestAnsiIndex(Rgb c);

// Appends `value` in decimal; the cursor move to (`column`, `row`), 0-based.
void AppendDecimal(std::string& out, uint32_t value);
void AppendPosition(std::string& out, uint16_t column, uint16_t row);

// Appends to `out` the bytes that turn a terminal showing `shown` into one
// showing `next` (the same size and place); with `shown` null, every cell is
// drawn. Cells are placed at the frame's own column and row.
// At Palette256 and Colours16, cells whose colours map to the same entries
// count as unchanged.
// Only changed cells are written, colours only when they change, and the
// whole update is bracketed as one synchronized update so that terminals
// that know it show no half-drawn frame. Nothing is appended when nothing
// changed.
void EncodeChanges(const Frame* shown, const Frame& next, std::string& out, ColourDepth depth = ColourDepth::Direct);

}  // namespace term
