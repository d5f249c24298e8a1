// Writes the stored credits screen through the console device.
#pragma once

#include <stdint.h>

#include "credits/credits_pieces.h"
#include "platform/text_stream.h"

// The screen WriteCreditsScreen writes: its lines in writing order (each at
// most 60 bytes, followed by CR LF) and whether it needs the 16 bright
// backgrounds instead of blinking. The stored screen unless a made intro
// has put its own in its place before the run.
struct CreditsScreen {
    const CreditsPiece* const* lines;
    uint16_t lineCount;
    uint8_t iceColours;
};
extern CreditsScreen creditsScreen;

// The credits module's stream on "CON", bound, opened, written and closed
// within one call of WriteCreditsScreen.
extern TextStream consoleFile;

void WriteCreditsScreen();
