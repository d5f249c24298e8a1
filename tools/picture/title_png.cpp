// Packs the drawn title into the indexed PNG layout.
#include "title_png.h"

namespace picture {

// Copies the art's pixel indices unchanged and widens only the palette, entry for entry, so each
// index keeps its colour.
IndexedImage TitleImage(const TitleArt& art) {
    IndexedImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.pixels.assign(art.pixels, art.pixels + kWidth * kHeight);
    // Sized up front because the loop writes by index: entry 255 fills bytes 765 to 767.
    image.paletteRgb8.resize(3 * kEntryCount);
    for (int i = 0; i < kEntryCount; ++i) {
        // The asset build step rejects any value other than round(v * 255 / 63), so 21 has to be
        // stored as 85.
        image.paletteRgb8[3 * i] = Scale6To8(art.dac[i].r);
        image.paletteRgb8[3 * i + 1] = Scale6To8(art.dac[i].g);
        image.paletteRgb8[3 * i + 2] = Scale6To8(art.dac[i].b);
    }
    return image;
}

bool EncodeTitlePng(const TitleArt& art, std::vector<uint8_t>& file, std::string& error) {
    return EncodeIndexedPng(TitleImage(art), file, error);
}

}  // namespace picture
