// Blocking key reads from the BIOS type-ahead buffer.
//
// WaitForKey returns one character. A function or cursor key (its keyboard
// code carries character 0) gives 0 and keeps its scan code, which the next
// call returns without waiting. Keys typed ahead satisfy a wait at once.
// Ctrl-Break, whenever pressed, ends the current or next wait at once, even
// one that a kept scan code would end: the buffer is emptied, "^C" CR LF is
// written at the cursor and the program ends with exit code 255, without a
// report.
#pragma once

#include <stdint.h>

uint8_t WaitForKey();
