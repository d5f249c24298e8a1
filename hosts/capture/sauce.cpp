// SAUCE 00: 128 bytes, text fields padded with spaces, numbers
// little-endian, the font name padded with NULs.
#include "hosts/capture/sauce.h"

#include <string.h>

namespace capture {
namespace {

void PutText(uint8_t* field, size_t width, const char* text, uint8_t pad) {
    memset(field, pad, width);
    const size_t length = strlen(text);
    memcpy(field, text, length < width ? length : width);
}

void PutLittle(uint8_t* field, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) field[i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr uint8_t kDataTypeCharacter = 1;
constexpr uint8_t kFileTypeAnsi = 1;
// ANSI flags: bit 0 non-blink (the high attribute bit is a background
// intensity, never blink), bits 1-2 = 10b nine-dot letter spacing as the VGA
// draws text, bits 3-4 = 01b the legacy (non-square) pixel aspect.
constexpr uint8_t kAnsiFlags = 0x01 | (2 << 1) | (1 << 3);

}  // namespace

std::array<uint8_t, kSauceRecordBytes> MakeSauceRecord(const SauceInfo& info) {
    std::array<uint8_t, kSauceRecordBytes> r{};
    uint8_t* p = r.data();
    memcpy(p, "SAUCE00", 7);
    PutText(p + 7, 35, info.title, ' ');
    PutText(p + 42, 20, info.author, ' ');
    PutText(p + 62, 20, info.group, ' ');
    PutText(p + 82, 8, info.date, ' ');
    PutLittle(p + 90, info.fileSize, 4);
    p[94] = kDataTypeCharacter;
    p[95] = kFileTypeAnsi;
    PutLittle(p + 96, info.columns, 2);  // TInfo1: width
    PutLittle(p + 98, info.rows, 2);     // TInfo2: lines
    PutLittle(p + 100, 0, 2);            // TInfo3
    PutLittle(p + 102, 0, 2);            // TInfo4
    p[104] = 0;                          // no comment block
    p[105] = kAnsiFlags;
    PutText(p + 106, 22, info.font, 0);
    return r;
}

bool SauceRows(const uint8_t* record, uint16_t& rows) {
    if (memcmp(record, "SAUCE00", 7) != 0 || record[94] != kDataTypeCharacter) return false;
    // Of the character types, ASCII, ANSi, ANSiMation, PCBoard, Avatar and
    // TundraDraw keep the line count in TInfo2; RIP keeps a pixel height.
    switch (record[95]) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 5:
        case 8: rows = static_cast<uint16_t>(record[98] | record[99] << 8); return true;
        default: return false;
    }
}

SauceInfo CreditsSauce(const made::Production& production, uint32_t fileSize) {
    return SauceInfo{production.title.c_str(),
                     production.author.c_str(),
                     production.group.c_str(),
                     production.date.c_str(),
                     fileSize,
                     80,
                     50,
                     "IBM VGA50"};
}

SauceInfo CreditsSauce(uint32_t fileSize) { return CreditsSauce(made::StoredProduction(), fileSize); }

}  // namespace capture
