// Timed pauses.
//
// PauseMilliseconds(n) returns after about n ms; 0 returns at once.
#pragma once

#include <stdint.h>

void PauseMilliseconds(uint16_t milliseconds);
