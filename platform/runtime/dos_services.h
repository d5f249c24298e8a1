// The thin seam under the DOS runtime: what a backend gives the portable
// stream and key-wait code (platform/runtime/*.cpp). DOS handle calls, the
// keyboard BIOS's blocking read, the Ctrl-Break flag, and a few observers
// through which the emulated PC traces and injects failures (on DOS they do
// nothing). Free functions, one definition per backend.
#pragma once

#include <stdint.h>

#include "platform/runtime/runtime_state.h"
#include "platform/text_stream.h"

namespace runtime {

// The runtime's state for this run of the program.
RuntimeState& State();

// INT 21h handle calls; each returns 0 or the DOS error number (carry set).
// AH=3Dh AL=0 opens an existing file or device read-only (Reading); AH=3Ch
// creates or empties a file, or opens a device as it is (Writing).
uint16_t DosOpen(const char* name, StreamMode mode, uint16_t& handle);
// AH=40h: `written` is what DOS says it wrote.
uint16_t DosWrite(uint16_t handle, const uint8_t* bytes, uint16_t length, uint16_t& written);
// AH=3Eh.
uint16_t DosClose(uint16_t handle);
// AX=4400h: bit 7 of the device word set for a character device.
bool DosIsCharacterDevice(uint16_t handle);

// The keyboard BIOS's blocking read (INT 16h): returns the next keyboard
// word, scan code << 8 | character. It also returns when Ctrl-Break is
// pressed, and the word then means nothing.
uint16_t ReadKeyWord();
// Set by the INT 1Bh handler when Ctrl-Break is pressed; nothing else sets it.
bool BreakPressed();
// Empties the type-ahead buffer and clears the Ctrl-Break flag.
void EmptyKeyboard();
// "^C" CR LF at the cursor, as the break ends the program.
void WriteBreakEcho(const uint8_t* bytes, uint16_t length);

// Observers, called as each service begins.
void KeyWaitBegins();
void KeyWaitEnds(uint8_t character);
void StreamChecked(uint16_t code);
// `result` is the failure the operation begins with (one held, or the
// stream's state error), 0 if none. Returns the failure it goes on with: the
// same, or, for a result of 0, a failure the backend knows of before any
// DOS call is made (the emulated PC's injected faults and its diskless
// drives).
uint16_t StreamOperationBegins(StreamOperation op, const TextStream& stream, uint16_t result);

}  // namespace runtime
