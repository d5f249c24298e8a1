// The console device's escape-sequence driver: a byte-at-a-time state machine
// that draws code page 437 characters into the text cells and acts on
// ECMA-48 control sequences as a PC ANSI console driver does.
#pragma once

#include <stdint.h>

#include "text_cells.h"

namespace pc {

struct AnsiConsole {
    uint8_t state;        // parser state: plain text, after ESC, in CSI
    uint8_t params[16];   // numeric parameters collected so far
    uint8_t paramCount;
    uint8_t attribute;    // current colours as a text attribute
};

// Power-on state: nothing pending, light grey on black.
void AnsiReset(AnsiConsole& console);

// Feeds one byte from the console device. Draws at the screen's cursor and
// moves it; never writes outside columns x rows.
void AnsiPut(AnsiConsole& console, TextScreen& screen, uint8_t byte);

}  // namespace pc
