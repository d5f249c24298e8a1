// The SAUCE record that ANSI art viewers read from the end of a file: it
// tells them the credits screen is 80x50 cells in an 8x8 VGA font.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "hosts/make/made_intro.h"

namespace capture {

constexpr size_t kSauceRecordBytes = 128;

struct SauceInfo {
    const char* title;   // at most 35 characters
    const char* author;  // at most 20
    const char* group;   // at most 20
    const char* date;    // CCYYMMDD
    uint32_t fileSize;   // bytes before the end-of-file mark
    uint16_t columns;
    uint16_t rows;
    const char* font;  // at most 22, e.g. "IBM VGA50"
};

// The record itself (without the preceding Ctrl-Z end-of-file mark).
std::array<uint8_t, kSauceRecordBytes> MakeSauceRecord(const SauceInfo& info);

// The number of lines the record at `record` (its 128 bytes) gives a text
// file: false when it is no SAUCE 00 record, or one whose type carries no
// line count (pictures, HTML, source code).
bool SauceRows(const uint8_t* record, uint16_t& rows);

// What the credits screen's record says: `production`'s title, artist,
// group and date (the record points into `production`).
SauceInfo CreditsSauce(const made::Production& production, uint32_t fileSize);
// The stored intro's.
SauceInfo CreditsSauce(uint32_t fileSize);

}  // namespace capture
