// Shared fixed-size types of the platform seam: the DAC palette layout and
// the code location that a run-time error report names.
#pragma once

#include <stdint.h>

// 256 DAC entries of red, green, blue, one byte each holding a 6-bit
// intensity 0-63, in the order the DAC block services move them.
struct PaletteBuffer {
    uint8_t bytes[768];
};

// Where a stream check sits in the program, printed by the run-time error
// report as SSSS:OOOO. The portable code names its checks itself instead of
// relying on a return address, so the report is the same on every backend.
struct CodeLocation {
    uint16_t segment;
    uint16_t offset;
};
