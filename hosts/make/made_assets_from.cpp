// Entries 22-255 of the importer's DAC become the 234 colour records in
// ascending order, as the stored table has them; the lines keep their
// order and bytes.
#include "hosts/make/made_assets_from.h"

#include <cstring>

namespace made {

// Turns an imported picture and its credits into the asset record and the separate pixel buffer
// that FillTemplate takes. The line count is checked before any output is touched, but a line that
// is too long is found midway, so on false assets may be half filled; pixels is set last, only on
// success.
bool AssetsFrom(const maker::MadePicture& picture, const maker::MadeCredits& credits, MadeAssets& assets,
                Picture& pixels, std::string& error) {
    if (credits.lines.size() > kMadeCreditsLineCapacity) {
        error = "needs " + std::to_string(credits.lines.size()) + " console lines; INTRO.EXE holds " +
                std::to_string(kMadeCreditsLineCapacity);
        return false;
    }
    // A fresh value keeps an earlier call's bytes out of line slots and tails that this call
    // leaves unfilled.
    assets = MadeAssets{};
    std::memcpy(assets.marker, kMadeAssetsMarker, sizeof assets.marker);
    assets.creditsLineCount = static_cast<uint16_t>(credits.lines.size());
    assets.iceColours = credits.iceColours ? 1 : 0;
    for (uint16_t k = 0; k < kColorSettingCount; ++k) {
        const auto& rgb = picture.dac[22 + k];
        assets.colours[k] = ColorSetting{static_cast<uint8_t>(22 + k), rgb[0], rgb[1], rgb[2]};
    }
    for (size_t line = 0; line < credits.lines.size(); ++line) {
        const std::vector<uint8_t>& bytes = credits.lines[line];
        if (bytes.size() > kCreditsLineBytes) {
            error = "console line " + std::to_string(line + 1) + " is longer than " +
                    std::to_string(kCreditsLineBytes) + " bytes";
            return false;
        }
        assets.lineLengths[line] = static_cast<uint8_t>(bytes.size());
        // An empty vector's data() may be null, which memcpy must not be given.
        if (!bytes.empty()) std::memcpy(assets.lines[line], bytes.data(), bytes.size());
    }
    pixels = picture.pixels;
    return true;
}

}  // namespace made
