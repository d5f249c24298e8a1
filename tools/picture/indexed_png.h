// Reading and writing the title picture's stored form: an 8-bit indexed PNG
// whose palette holds the DAC colours scaled from 6 to 8 bits, so a paint
// program can open and edit it. Shared by the generator, the build's
// converter and the tests.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace picture {

struct IndexedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;       // row-major palette indices
    std::vector<uint8_t> paletteRgb8;  // 3 bytes per palette entry
};

// 6-bit DAC intensity to 8 bits as round(v * 255 / 63).
uint8_t Scale6To8(uint8_t value);

// The 6-bit intensity whose 8-bit form is `value`; false when no 0-63 value
// scales to it (the palette was edited to a colour the DAC cannot show).
bool Scale8To6(uint8_t value, uint8_t& out);

// Decodes a PNG held in memory; it must be 8-bit palette-indexed and at most
// 320x200 (a larger header is refused before anything is allocated for it),
// with no ancillary chunk above 64 KB.
bool DecodeIndexedPng(const std::vector<uint8_t>& file, IndexedImage& image, std::string& error);

// Encodes with fixed settings (no filtering, zlib level 9, no time stamp),
// so the same image always gives the same bytes.
bool EncodeIndexedPng(const IndexedImage& image, std::vector<uint8_t>& file, std::string& error);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace picture
