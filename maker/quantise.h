// Reducing a fitted picture to the colours the DAC can hold for it: at
// most 234, each component 6 bits.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace maker {

struct Quantised {
    std::vector<std::array<uint8_t, 3>> palette;  // 6-bit components, at most the maximum
    std::vector<int16_t> indices;                 // per pixel: a palette entry, or
                                                  // kBlackPixel for entry 0's black
};

// Entry 0 is black throughout the picture stage, so a picture whose only
// colour beyond the maximum is pure black keeps every colour exact.
constexpr int16_t kBlackPixel = -1;

// `rgb` is width x height pixels of 3 bytes of sRGB. A picture of no more
// colours than `maxColours` (6-bit black aside) keeps them, undithered.
// Any other is quantised two ways: by libimagequant with its own
// dithering, and from libimagequant's palette refined by k-means on the
// pixels and Floyd-Steinberg dithered at the palette's exact 6-bit
// values; whichever is closer to the picture in CIELAB is kept.
bool Quantise(const std::vector<uint8_t>& rgb, int width, int height, int maxColours, Quantised& out,
              std::string& error);

}  // namespace maker
