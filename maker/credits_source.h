// What a credits file shows: its SAUCE record read and taken off, then its
// text drawn on an 80x50 screen as the DOS console would draw it, refusing
// whatever the console cannot do.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/emulated/text_cells.h"

namespace maker {

constexpr uint8_t kCreditsRows = 50;

// A fault at a place on the screen; row and column count from 1, and 0 for
// a fault of the whole file.
struct CreditsFault {
    int row = 0;
    int column = 0;
    std::string reason;
};

struct CreditsSource {
    std::vector<uint8_t> text;  // the bytes before the end-of-file mark, the
                                // SAUCE record and its comments
    bool ansi = false;          // escape sequences are acted on
    bool iceColours = false;    // attribute bit 7 is a bright background
};

// Splits the file into its text and what its SAUCE record says. An .ANS
// name, a SAUCE record of ANSI type or an ESC in the text makes it ANSI.
bool ReadCreditsSource(const std::vector<uint8_t>& file, const std::string& name, CreditsSource& source,
                       CreditsFault& fault);

// Makes `screen` the blank 80x50 one the credits are drawn on, in the
// 8-line font, the cursor at the top left corner.
void BlankCreditsScreen(pc::TextScreen& screen);

// Draws the text on a blank 80x50 screen from the top left corner. ANSI
// text goes through the emulated console driver, which must neither scroll
// nor be given a sequence DOS's driver lacks; plain text (UTF-8 or code
// page 437) is laid out a line a row in light grey on black.
bool DrawCreditsSource(const CreditsSource& source, pc::TextScreen& screen, CreditsFault& fault);

}  // namespace maker
