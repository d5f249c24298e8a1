// Writes the stored credits screen through the console device.
#pragma once

#include "platform/text_stream.h"

// The credits module's stream on "CON", bound, opened, written and closed
// within one call of WriteCreditsScreen.
extern TextStream consoleFile;

void WriteCreditsScreen();
