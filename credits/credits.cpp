// The credits screen goes out line by line through a text stream on "CON";
// the console's escape driver does every cursor move and colour change.
// Every stream operation is followed at once by its check.
#include "credits/credits.h"

#include "credits/credits_pieces.h"
#include "platform/text_screen.h"
#include "platform/video_bios.h"
#include "platform/forbidden.h"

TextStream consoleFile;
CreditsScreen creditsScreen = {creditsPieces, kCreditsLineCount, 0};

namespace {
// The checks name their place in the program as this module's segment and
// the source line, for the run-time error report.
constexpr uint16_t kCreditsSegment = 0x0003;
constexpr CodeLocation Here(uint16_t line) {
    return CodeLocation{kCreditsSegment, line};
}
}  // namespace

void WriteCreditsScreen() {
    // A screen drawn for bright backgrounds turns blinking off first, as
    // the viewers of such screens do; the stored screen leaves it on.
    if (creditsScreen.iceColours != 0) {
        BiosSetBlink(0);
    }
    BindStream(consoleFile, "CON");
    OpenStreamForReading(consoleFile);
    CheckStream(Here(__LINE__));
    // Reopening for writing closes the read open first.
    OpenStreamForWriting(consoleFile);
    CheckStream(Here(__LINE__));
    PlaceCursor(1, 1);
    for (uint16_t line = 0; line < creditsScreen.lineCount; ++line) {
        const CreditsPiece& piece = *creditsScreen.lines[line];
        WriteString(consoleFile, piece.bytes, piece.length);
        // On a device the line end pushes the buffer: the line is drawn now.
        WriteLineEnd(consoleFile);
        CheckStream(Here(__LINE__));
    }
    PlaceCursor(1, 1);
    CloseStream(consoleFile);
    CheckStream(Here(__LINE__));
}
