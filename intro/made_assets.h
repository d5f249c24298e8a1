// A made intro's own picture colours and credits screen in the one form
// that INTRO.EXE stores and the players read back: fixed-size fields of
// bytes only, so the DOS build and the hosts lay it out alike, found in
// INTRO.EXE by its marker. The picture itself is stored apart (INTRO.EXE
// keeps it last, in the paragraphs the start-up code moves it to).
#pragma once

#include <stdint.h>

#include "intro/picture_assets.h"

constexpr uint8_t kMadeAssetsMarkerBytes = 16;
// "INTRO ASSETS 1" and two bytes no text file holds.
constexpr uint8_t kMadeAssetsMarker[kMadeAssetsMarkerBytes] = {
    'I', 'N', 'T', 'R', 'O', ' ', 'A',  'S',
    'S', 'E', 'T', 'S', ' ', '1', 0x1A, 0x00};

constexpr uint16_t kMadeCreditsLineCapacity = 560;
constexpr uint8_t kCreditsLineBytes = 60;  // the credits writer's longest line

struct MadeAssets {
    uint8_t marker[kMadeAssetsMarkerBytes];
    uint16_t creditsLineCount;  // little-endian, at most the capacity
    uint8_t iceColours;         // 1: blinking off before the credits
    uint8_t reserved;           // 0
    ColorSetting colours[kColorSettingCount];
    uint8_t lineLengths[kMadeCreditsLineCapacity];
    uint8_t lines[kMadeCreditsLineCapacity][kCreditsLineBytes];
};
static_assert(sizeof(MadeAssets) == 16 + 4 + 4 * kColorSettingCount +
                                        61 * kMadeCreditsLineCapacity,
              "no padding: INTRO.EXE and the hosts must agree byte for byte");

// Points the run at a made intro: `picture` (kPictureBytes) and `assets`'s
// colours and lines, which must stay in place until the run ends. The
// lines must already have been checked (count and lengths in range).
void UseMadeAssets(const MadeAssets& assets, const uint8_t* picture);

// Points the run back at the stored picture, colours and credits.
void UseStoredAssets();
