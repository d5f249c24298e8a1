// PNG files of a scan-out (libpng), kept apart from the scan-out itself so
// that programs which only draw the screen do not link libpng.
#pragma once

#include <stdint.h>

#include "display/render.h"

namespace display {

// Writes `image` as an 8-bit RGB PNG, stretched by whole factors `scaleX`
// and `scaleY` (1, 1 for the adapter's own pixels). False, with the reason
// on stderr, on failure; no partial file is left behind.
bool WritePng(const char* path, const Image& image, uint8_t scaleX = 1, uint8_t scaleY = 1);

}  // namespace display
