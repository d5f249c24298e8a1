// Program termination.
//
// EndProgram gives back the interrupts taken at start-up and ends the process
// with the exit code (DOS function 4Ch), leaving the screen mode, palette and
// cursor as they are. It is the only way the program ends.
#pragma once

#include <stdint.h>

[[noreturn]] void EndProgram(uint8_t exitCode);
