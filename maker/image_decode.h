// Decoding any PNG or JPEG the maker is given into plain 8-bit sRGB, with
// the size bounded from the file's header before anything is decoded.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace maker {

// Larger than any photo a camera takes today, and small enough that the
// decoded picture (4 bytes a pixel) stays within a few hundred megabytes.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 40000000;
// A bigger file is refused unread.
constexpr uint64_t kMaxImageFileBytes = 256u * 1024 * 1024;

struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel; alpha already
                               // laid over black, the screen's background
};

// How many times smaller than stored the decoder may hand the picture back
// (1, 2, 4 or 8), given the stored size. JPEG's DCT decodes at those scales
// for little more than the cost of reading the file.
using ShrinkChoice = std::function<unsigned(uint32_t width, uint32_t height)>;

// False, with the reason (no path: the caller adds it), for a file that is
// neither PNG nor JPEG, is corrupt or truncated, or whose header declares
// more than the bounds above.
bool DecodeImage(const std::vector<uint8_t>& file, const ShrinkChoice& shrink, RgbImage& image, std::string& error);

// True when the file's header is a PNG's.
bool IsPng(const std::vector<uint8_t>& file);

}  // namespace maker
