// The checks and the C++ source of the build step that turns the stored
// title PNG into the program's PictureImage and PictureColorTable.
#pragma once

#include <stdint.h>

#include <string>

#include "indexed_png.h"

namespace picture {

struct PictureAsset {
    uint8_t pixels[320 * 200];
    uint8_t dac[256][3];  // 6-bit; 0-21 are all zero
};

// Takes the decoded PNG apart into 6-bit DAC values and pixels. False, with
// the reason, for anything the program could not show exactly: another
// size, fewer than 256 palette entries, a colour in entries 0-21, an 8-bit
// value that is not round(v * 255 / 63) of a 6-bit v, a pixel using 1-21.
bool ToPictureAsset(const IndexedImage& image, PictureAsset& asset, std::string& error);

// The generated source: both arrays, as intro/picture_assets.h declares them.
std::string PictureAssetSource(const PictureAsset& asset, const std::string& origin);

}  // namespace picture
