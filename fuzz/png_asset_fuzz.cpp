// libFuzzer target for the build step that turns the title PNG into the
// picture's arrays: the input is the PNG file. It aborts if a refusal has
// no message, or an accepted file is not a 320x200 picture with 256 palette
// entries (the asset step's own rules). Memory is bounded by the fuzzer's
// -rss_limit_mb and -malloc_limit_mb: a header or chunk that declares more
// than the picture must be refused before it is allocated.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "indexed_png.h"
#include "picture_asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    picture::IndexedImage image;
    std::string error;
    if (!picture::DecodeIndexedPng(file, image, error)) {
        if (error.empty()) abort();
        return 0;
    }
    if (image.width > 320 || image.height > 200 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        abort();
    }
    static picture::PictureAsset asset;
    error.clear();
    if (!picture::ToPictureAsset(image, asset, error)) {
        if (error.empty()) abort();
        return 0;
    }
    if (image.paletteRgb8.size() != 3 * 256) abort();
    return 0;
}
