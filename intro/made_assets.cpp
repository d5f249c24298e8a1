// The credits writer takes its lines as pieces; a made intro's fixed-size
// lines get theirs here, in static tables as large as the capacity.
#include "intro/made_assets.h"

#include "credits/credits.h"
#include "platform/forbidden.h"

namespace {
CreditsPiece madePieces[kMadeCreditsLineCapacity];
const CreditsPiece* madeLines[kMadeCreditsLineCapacity];
}  // namespace

void UseMadeAssets(const MadeAssets& assets, const uint8_t* picture) {
    const uint16_t count = assets.creditsLineCount;
    for (uint16_t line = 0; line < count; ++line) {
        madePieces[line] =
            CreditsPiece{assets.lines[line], assets.lineLengths[line]};
        madeLines[line] = &madePieces[line];
    }
    pictureAssets = PictureAssets{picture, assets.colours};
    creditsScreen = CreditsScreen{madeLines, count, assets.iceColours};
}

void UseStoredAssets() {
    pictureAssets = PictureAssets{PictureImage, PictureColorTable};
    creditsScreen = CreditsScreen{creditsPieces, kCreditsLineCount, 0};
}
