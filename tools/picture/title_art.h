// Draws the title picture: the glossy blue lettering across the top, the red
// letters stacked in the corridor's far gap, the two stone walls in
// perspective and the painted signature, then assigns each pixel one of the
// DAC entries 22-255 (index 0 for the black background).
#pragma once

#include <stdint.h>

#include <string>

#include "title_palette.h"

namespace picture {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kBlackPixels = 20708;  // index-0 pixels of the finished picture

struct TitleArt {
    uint8_t pixels[kWidth * kHeight];  // row-major, byte x + 320 * y
    Rgb6 dac[kEntryCount];             // 0-21 black, 22-255 the picture's colours
};

// Deterministic: the same picture on every run. False, with a reason, when
// the drawing cannot meet its own fixed counts (a drawing parameter was
// changed so far that the black background no longer comes out exact).
bool DrawTitle(TitleArt& art, std::string& error);

}  // namespace picture
