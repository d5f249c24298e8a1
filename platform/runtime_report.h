// The run-time error report's text, shared by every backend: "Runtime error
// NNN at SSSS:OOOO." CR LF, the code in three decimal digits and the check's
// location as two four-digit upper-case hex numbers.
#pragma once

#include <stdint.h>

#include "platform/types.h"

constexpr uint16_t kRuntimeReportLength = 33;

inline void FormatRuntimeReport(uint8_t code, CodeLocation where, uint8_t (&report)[kRuntimeReportLength]) {
    const char kTemplate[] = "Runtime error 000 at 0000:0000.\r\n";
    const char kHex[] = "0123456789ABCDEF";
    for (uint16_t i = 0; i < kRuntimeReportLength; ++i) {
        report[i] = static_cast<uint8_t>(kTemplate[i]);
    }
    report[14] = static_cast<uint8_t>('0' + code / 100);
    report[15] = static_cast<uint8_t>('0' + code / 10 % 10);
    report[16] = static_cast<uint8_t>('0' + code % 10);
    for (int i = 0; i < 4; ++i) {
        report[21 + i] = static_cast<uint8_t>(kHex[(where.segment >> (12 - 4 * i)) & 0xF]);
        report[26 + i] = static_cast<uint8_t>(kHex[(where.offset >> (12 - 4 * i)) & 0xF]);
    }
}
