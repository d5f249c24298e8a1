// The title picture at full brightness, from a picture and colour table
// alone (the stored ones unless a made intro's are given): what the DAC holds once the picture's fade-in has reached
// the table, scanned out as the VGA shows mode 13h.
#include "hosts/web/poster.h"

#include "intro/picture_assets.h"

namespace web {

void PosterImage(display::Image& out) { PosterImage(PictureImage, PictureColorTable, out); }

void PosterImage(const uint8_t* picture, const ColorSetting* table, display::Image& out) {
    display::Rgb colours[256] = {};
    for (uint16_t k = 0; k < kColorSettingCount; ++k) {
        const ColorSetting& setting = table[k];
        colours[setting.index] = display::Rgb{display::Scale6To8(setting.red), display::Scale6To8(setting.green),
                                              display::Scale6To8(setting.blue)};
    }
    out.width = display::kGraphicsWidth;
    out.height = display::kGraphicsHeight;
    for (uint32_t i = 0; i < kPictureBytes; ++i) {
        const display::Rgb colour = colours[picture[i]];
        out.rgb[3 * i] = colour.r;
        out.rgb[3 * i + 1] = colour.g;
        out.rgb[3 * i + 2] = colour.b;
    }
}

}  // namespace web
