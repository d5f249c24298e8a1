// The screen as an image on a terminal that shows pixels: in the kitty
// graphics protocol as the frame's own RGB pixels, compressed, which the
// terminal scales to the cells given (so the pixels are exact); in sixel or
// as an iTerm2 inline image through libchafa, at the cells' size in pixels.
// Each new image replaces the one before in place.
#pragma once

#include <stdint.h>

#include <string>

#include "hosts/terminal/detect.h"
#include "hosts/terminal/frame.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace term {

// The kitty image's id and placement: one image, replaced in place.
constexpr uint32_t kKittyImageId = 1;

// Deletes the kitty image and frees its data.
extern const char kKittyDelete[];

// Appends the escapes that put `rgb` (`width` x `height`, 3 bytes a pixel,
// row-major) in `area` as kitty image kKittyImageId, replacing it.
void EncodeKitty(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, std::string& out);

// Sixel and iTerm2 images through libchafa.
class ChafaImages {
public:
    ChafaImages() = default;
    ~ChafaImages();
    ChafaImages(const ChafaImages&) = delete;
    ChafaImages& operator=(const ChafaImages&) = delete;

    // Appends the image of `rgb` for `area`, whose cells are `shape` (unknown:
    // 10 x 20 pixels), as `graphics` (Sixel or Iterm).
    void Encode(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, CellShape shape, Graphics graphics,
                std::string& out);

private:
    ChafaCanvas* canvas_ = nullptr;
    ChafaTermInfo* info_ = nullptr;
    uint16_t columns_ = 0, rows_ = 0;
    CellShape shape_;
    Graphics graphics_ = Graphics::Symbols;
};

}  // namespace term
