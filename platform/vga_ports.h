// Single-byte writes to VGA I/O ports.
//
// Contract: 3C8h takes the DAC write index and resets the component counter;
// each byte to 3C9h sets the next component of that entry (red, green, blue)
// and after blue the entry advances by itself, so 768 bytes after index 0
// fill entries 0-255. Values are 6-bit; nothing waits for the retrace.
#pragma once

#include <stdint.h>

constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

void PortOut(uint16_t port, uint8_t value);
