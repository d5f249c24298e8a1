// The 64 KiB video memory window at segment A000h.
//
// Contract: in mode 13h pixel (x, y) is the byte at offset x + 320*y; the
// first 64,000 bytes are the 320x200 frame, the last 1,536 are not shown. A
// stored byte is a DAC entry number and shows at once in that entry's colour.
#pragma once

#include <stdint.h>

constexpr uint16_t kFrameWidth = 320;
constexpr uint16_t kFrameHeight = 200;

void FrameStore(uint16_t offset, uint8_t value);

// Stores `count` bytes from `source` at `offset` on, in ascending order, as
// that many FrameStore calls would. `source` may lie anywhere in the
// program, past the 64 KiB that a data segment reaches on DOS.
void FrameCopy(uint16_t offset, const uint8_t* source, uint16_t count);
