// intro-capture --type: a second DOS program beside the intro. It writes a
// file through the console as DOS's TYPE does, piece by piece as it is read,
// up to its first Ctrl-Z (where a SAUCE record would begin), onto a blank
// text screen, so an endless pipe needs no more memory than one piece.
#pragma once

#include <stdint.h>

#include <string>

namespace capture {

// Opens the input for TypeProgram before the run. The screen has `rows`
// rows (25 or 50) when `rowsGiven`, else 50 when the file's SAUCE record
// asks for more than 25 rows, else 25. False with the reason when the file
// cannot be opened (or a stop signal interrupted the open).
bool OpenTypeInput(const std::string& path, uint8_t rows, bool rowsGiven, std::string& reason);

// The program, run through pc::RunProgram: the text mode set, the input
// written through CON, exit 0 at its end; 255 once a stop signal came.
void TypeProgram();

// The error of a read that ended the input early (0: none), reported
// after the run as a failure to read the --type file.
int TypeInputError();

// The input given back; TypeInputError() is 0 again.
void CloseTypeInput();

}  // namespace capture
