// PNG files of a scan-out (libpng), kept apart from the scan-out itself so
// that programs which only draw the screen do not link libpng.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "display/render.h"

namespace recording {

// Writes `image` as an 8-bit RGB PNG, stretched by whole factors `scaleX`
// and `scaleY` (1, 1 for the adapter's own pixels). False, reported on
// stderr as "PROGRAM: LABEL: PATH: REASON" (the label, an option, left out
// when null), on failure (unless a stop signal caused it); what was at the
// path is then left as it was.
bool WritePng(const char* path, const display::Image& image, uint8_t scaleX = 1, uint8_t scaleY = 1,
              const char* label = nullptr);

// Writes `image` into the open `file` as an 8-bit RGB PNG of `outWidth` by
// `outHeight` (at most kMaxPngSide each): each pixel is the image's pixel
// under its centre, so whole factors repeat pixels exactly and no colour is
// blended. False with the reason, for the caller to say with the file's
// name, on failure; nothing is printed here.
constexpr uint32_t kMaxPngSide = 8192;
bool EncodePng(FILE* file, const display::Image& image, uint32_t outWidth, uint32_t outHeight, std::string& reason);

// Writes `width` x `height` pixels given as 0x00RRGGBB words, rows `width`
// apart (as the sharp scaler writes them), into the open `file` as an 8-bit
// RGB PNG. False with the reason, as EncodePng.
bool EncodePngWords(FILE* file, const uint32_t* words, uint32_t width, uint32_t height, std::string& reason);

// Writes those words to `path` as a result file, reported as WritePng is
// (a failure a stop signal caused is not said).
bool WritePngWords(const char* label, const std::string& path, const uint32_t* words, uint32_t width, uint32_t height);

}  // namespace recording
