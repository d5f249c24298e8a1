// png-to-asset: the build step that turns the stored title picture
// (assets/title.png, an 8-bit indexed PNG) into the C++ source of the
// program's PictureImage and PictureColorTable.
//   png-to-asset INPUT.png OUTPUT.cpp
// Any file the DAC could not show exactly stops the build with a message.
#include <cstdio>
#include <string>
#include <vector>

#include "indexed_png.h"
#include "picture_asset.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.png OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const std::string input = argv[1];
    std::string error;
    std::vector<uint8_t> file;
    picture::IndexedImage image;
    static picture::PictureAsset asset;
    if (!picture::ReadFileBytes(input, file, error) || !picture::DecodeIndexedPng(file, image, error) ||
        !picture::ToPictureAsset(image, asset, error)) {
        std::fprintf(stderr, "png-to-asset: %s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    const std::string source = picture::PictureAssetSource(asset, input);
    if (!picture::WriteFileBytes(argv[2], std::vector<uint8_t>(source.begin(), source.end()), error)) {
        std::fprintf(stderr, "png-to-asset: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
