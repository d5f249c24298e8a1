// The emulated VGA as a grid of terminal cells: mode 13h as half-block
// characters (each cell two pixels high, the upper one in the foreground
// colour) fitted to the terminal at the monitor's 4:3, the text modes one
// character per cell in code page 437's glyphs; both in the DAC's colours.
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
    std::vector<Cell> cells;  // row-major
    CursorStyle cursor = CursorStyle::Hidden;
    uint16_t cursorColumn = 0, cursorRow = 0;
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

// The source pixels [first, end) that destination pixel `i` of `count`
// averages when `sourceCount` pixels are shown as `count`: a partition of
// the source when shrinking, the nearest pixel when enlarging.
void SourceSpan(uint32_t i, uint32_t count, uint32_t sourceCount, uint32_t& first, uint32_t& end);

// The machine's screen at `nowNs` on a terminal of this size; `out` is
// resized. A terminal below kMinColumns x kMinRows shows a notice instead.
void ComposeFrame(const pc::Machine& machine, uint64_t nowNs, uint16_t columns, uint16_t rows, CellShape shape,
                  Frame& out);

// How colours are sent: as 24-bit values (SGR 38;2 and 48;2) where the
// terminal says it shows them, else as the nearest entry of the 256-colour
// palette (SGR 38;5 and 48;5), which plain tmux, screen and older
// terminals know.
enum class ColourDepth : uint8_t { Direct, Palette256 };

// Direct when COLORTERM (null when unset) is "truecolor" or "24bit".
ColourDepth DepthFromColorterm(const char* colorterm);

// The 256-colour palette's colour at `index` (xterm's values: 16 system
// colours, the 6x6x6 cube from 16, the 24 greys from 232).
Rgb PaletteColour(uint8_t index);

// The palette entry nearest to `c` (least squared distance), among the cube
// and the greys only: entries 0-15 are whatever the user's terminal theme
// makes them.
uint8_t NearestPaletteIndex(Rgb c);

// Appends to `out` the bytes that turn a terminal showing `shown` into one
// showing `next` (the same size); with `shown` null, every cell is drawn.
// At Palette256, cells whose colours map to the same entries count as
// unchanged.
// Only changed cells are written, colours only when they change, and the
// whole update is bracketed as one synchronized update so that terminals
// that know it show no half-drawn frame. Nothing is appended when nothing
// changed.
void EncodeChanges(const Frame* shown, const Frame& next, std::string& out,
                   ColourDepth depth = ColourDepth::Direct);

}  // namespace term
