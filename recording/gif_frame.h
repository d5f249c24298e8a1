// One picture of a GIF recording: the display's 4:3 at 640x480 as indices
// into a colour table of its own, built from the machine at a refresh.
//
// Scaling to 640x480 is nearest-neighbour on whole source pixels, as even as
// a 4:3 frame allows: mode 13h doubles every pixel across and gives its 200
// lines 2 or 3 output lines each (12 for every 5); text keeps 8 of each 9-dot
// cell (the 9th dot is the background, or a copy of the 8th for the
// line-drawing characters, so lines still join) and shows every 5th of its
// 400 scan lines twice.
#pragma once

#include <stdint.h>

#include <vector>

#include "display/render.h"
#include "platform/emulated/machine.h"

namespace recording {

constexpr uint16_t kGifWidth = 640;
constexpr uint16_t kGifHeight = 480;
constexpr uint32_t kGifPixels = uint32_t{kGifWidth} * kGifHeight;

// 0xRRGGBB
using GifColour = uint32_t;

// The colour table's size is a power of two, as the format needs.
struct GifFrame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kGifPixels);
    GifColour colours[256];
    uint16_t colourCount;

    GifColour At(uint32_t i) const { return colours[pixels[i]]; }
};

// Whether the two show the same colour at every pixel.
bool SameLook(const GifFrame& a, const GifFrame& b);

// `machine` as the refresh at `ns` scans it out, into `out`; `scratch`
// takes the text modes' scan-out on the way. False for a text screen of
// more than 256 colours, which no GIF frame can hold.
bool BuildGifFrame(const pc::Machine& machine, uint64_t ns, display::Image& scratch, GifFrame& out);

}  // namespace recording
