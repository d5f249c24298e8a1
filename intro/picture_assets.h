// The title picture and the colour table it uses, stored in the program.
#pragma once

#include <stdint.h>

// One record of the colour table: the DAC entry and its 6-bit components.
struct ColorSetting {
    uint8_t index;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr uint16_t kPictureBytes = 64000;     // 320x200, row-major
constexpr uint16_t kColorSettingCount = 234;  // entries 22-255 ascending

extern const uint8_t PictureImage[kPictureBytes];
extern const ColorSetting PictureColorTable[kColorSettingCount];

// The picture and colour table the run shows: the stored ones unless a
// made intro has put its own in their place before the run.
struct PictureAssets {
    const uint8_t* image;         // kPictureBytes
    const ColorSetting* colours;  // kColorSettingCount records
};
extern PictureAssets pictureAssets;
