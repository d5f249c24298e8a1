// The console device's escape-sequence driver: a byte-at-a-time state machine
// that draws code page 437 characters into the text cells and acts on
// ECMA-48 control sequences as a PC ANSI console driver does.
//
// Plain bytes:
//   CR (0Dh)   column 0 of the same row.
//   LF (0Ah)   one row down; on the last row the screen scrolls up one row.
//   BS (08h)   one column back, never past column 0.
//   TAB (09h)  blanks in the current attribute up to the next column that is
//              a multiple of 8, as DOS expands it on the console; the last
//              column wraps as any character does (at least one blank).
//   BEL (07h)  nothing is drawn and the cursor stays.
//   ESC (1Bh)  starts an escape sequence.
//   any other  (the rest of 00h-1Fh and all of 20h-FFh) drawn as a code page
//              437 character at the cursor in the current attribute; the
//              cursor moves right, and a character drawn in the last column
//              sends it to column 0 of the next row (scrolling on the last),
//              unless line wrap is off: then it stays there and the next
//              character overwrites the last column.
//
// Control sequences, ESC [ params final, params decimal and 1-based where
// they are positions; a missing or 0 count means 1:
//   n A    cursor up n rows, stopping at the top row
//   n B    cursor down n rows, stopping at the bottom row
//   n C    cursor forward n columns, stopping at the last column
//   n D    cursor back n columns, stopping at column 0
//   r;c H  (also f) cursor to row r, column c, each clamped to the screen
//   2 J    clear the screen and home the cursor (other J forms are ignored)
//   K      (or 0 K) erase from the cursor to the end of its row; the cursor
//          stays (other K forms are ignored)
//   s, u   save, restore the cursor (restore clamps to the current screen,
//          which may have fewer rows than when it was saved; before any
//          save it restores the top left corner)
//   6 n    device status report: ESC [ rr ; cc R (two digits each, 1-based)
//          is queued for the keyboard buffer
//   = n h  (also = n l) set screen mode n through the video BIOS, which
//          ignores modes it does not have; n = 7 is line wrap instead, on
//          with h and off with l
//   p;..;p m  select graphic rendition, applied left to right (none = 0),
//          however many parameters there are:
//          0      light grey on black (07h), intensity and blink off
//          1      foreground intensity (bit 3) on until the next 0
//          5      blink (bit 7) on until the next 0
//          7      reverse: the foreground and background colours (bits 0-2
//                 and 4-6) swap; intensity and blink stay
//          8      concealed: the foreground takes the background's colour
//                 with intensity off, so the text cannot be seen
//          30-37  foreground colour, intensity kept
//          40-47  background colour, foreground and blink kept
//          with ECMA-48 colour order mapped to PC colours: black 0, red 4,
//          green 2, yellow 6 (brown), blue 1, magenta 5, cyan 3, white 7.
//          Every other value (4 underline, ...) is ignored.
//
// Blanks made by scrolling, clearing and erasing are spaces in the current
// attribute, as the BIOS scroll call is given it by PC ANSI drivers.
//
// Everything else is consumed and ignored, never drawn: unknown finals,
// sequences with ':' sub-parameters, private-parameter bytes (3Ch-3Fh, but
// for the '=' that begins a mode sequence) or intermediate bytes (20h-2Fh),
// and ESC followed by anything but '['. Numbers saturate at 255, which is
// past every edge, so a huge count still only reaches the edge. A byte that
// cannot belong to a sequence (a C0 control, 7Fh or 80h-FFh) ends it
// unapplied and is then handled as a plain byte; ESC inside a sequence
// starts a new one.
//
// What the driver asks of the rest of the PC (a mode set, a cursor report
// for the keyboard) it leaves in the console for the caller to carry out
// after each byte: the driver itself only ever touches the text cells.
//
// The screen must be 1-80 columns by 1-50 rows. A cursor found off the
// screen (left there by a mode with more rows) is pulled back onto it before
// the byte is handled.
#pragma once

#include <stdint.h>

#include "platform/emulated/text_cells.h"

namespace pc {

// Parameters kept for the finals that take positions or modes; any more
// still count for SGR, which is applied as they arrive.
constexpr uint8_t kAnsiMaxParams = 16;
constexpr uint8_t kAnsiNoModeRequest = 0xFF;
constexpr uint8_t kAnsiReplyBytes = 8;  // ESC [ r r ; c c R

struct AnsiConsole {
    uint8_t state;                   // parser state: plain text, after ESC, in CSI, ...
    uint8_t params[kAnsiMaxParams];  // the first parameters, saturated at 255
    uint8_t paramCount;              // parameters begun in the current sequence (at
                                     // most 255 counted)
    uint8_t value;                   // the parameter being read, saturated at 255
    uint8_t modeSequence;            // the sequence began with '='
    uint8_t sgrAttribute;            // attribute as the parameters so far would set it
    uint8_t attribute;               // current colours as a text attribute
    uint8_t wrapOff;                 // ESC [ = 7 l: the last column is overwritten
    uint8_t modeRequest;             // mode asked for by ESC [ = n h, or none
    uint8_t reply[kAnsiReplyBytes];  // cursor report waiting for the keyboard
    uint8_t replyLength;
    uint8_t savedColumn;  // cursor kept by ESC [ s
    uint8_t savedRow;
    uint16_t scrolls;  // rows scrolled up so far (wrapping), for a
                       // display that must move its own pixels along
    uint16_t clears;   // screens cleared by ESC [ 2 J so far (wrapping),
                       // for a display that must clear its own pixels
};

// Power-on state: nothing pending, light grey on black, line wrap on, saved
// cursor at the top left corner.
void AnsiReset(AnsiConsole& console);

// Feeds one byte from the console device. Draws at the screen's cursor and
// moves it; never writes outside columns x rows.
void AnsiPut(AnsiConsole& console, TextScreen& screen, uint8_t byte);

// Feeds a run of bytes: the same as AnsiPut on each, but a run of line feeds
// on the last row scrolls the screen once by as many rows, so an endless
// stream of them costs no more than the screen. Returns how many bytes it
// took: it stops after a byte that leaves a request for the caller.
uint32_t AnsiWrite(AnsiConsole& console, TextScreen& screen, const uint8_t* bytes, uint32_t length);

// True when a mode set or a cursor report waits for the caller.
bool AnsiHasRequest(const AnsiConsole& console);

}  // namespace pc
