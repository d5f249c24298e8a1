// The screen as an image on a terminal that shows pixels: in the kitty
// graphics protocol as the frame's own RGB pixels, compressed, which the
// terminal scales to the cells given (so the pixels are exact); in sixel
// with the frame's own colours (the DAC's 256 at most) as its colour
// registers, at the cells' size in pixels; or as an iTerm2 inline image, a
// PNG of the frame's own pixels. Each new image replaces the one before in
// place.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "hosts/terminal/frame.h"

namespace term {

// The kitty image's id and placement: one image, replaced in place.
constexpr uint32_t kKittyImageId = 1;

// Deletes the kitty image and frees its data.
extern const char kKittyDelete[];

// Appends the escapes that put `rgb` (`width` x `height`, 3 bytes a pixel,
// row-major) in `area` as kitty image kKittyImageId, replacing it.
void EncodeKitty(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, std::string& out);

// Appends the sixel image of `rgb` for `area`, whose cells are `shape`
// (unknown: 10 x 20 pixels), scaled by the nearest pixel (to at most
// 2560x1920, centred in the area where that is smaller); each distinct
// colour is one colour register, so the terminal needs as many as the
// frame has colours (256 for mode 13h; xterm: numColorRegisters).
// `scaled` is scratch space.
void EncodeSixel(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, CellShape shape,
                 std::vector<uint8_t>& scaled, std::string& out);

// Appends `rgb` as an iTerm2 inline image (a PNG of the frame's own pixels,
// which the terminal scales to `area`).
void EncodeIterm(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, std::string& out);

}  // namespace term
