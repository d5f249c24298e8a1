// Mode changes and cursor shapes go through the video BIOS; the DAC and the
// frame are written directly, through ports 3C8h/3C9h and the A000h window.
#include "intro/picture_screen.h"

#include "intro/intro.h"
#include "intro/picture_assets.h"
#include "platform/frame_memory.h"
#include "platform/timer.h"
#include "platform/vga_ports.h"
#include "platform/video_bios.h"
#include "platform/forbidden.h"

PictureAssets pictureAssets = {PictureImage, PictureColorTable};

void SetVideoMode(uint8_t mode) { BiosSetVideoMode(mode); }

void BlackenPalette() {
    // One index write, then 768 data bytes: the DAC advances an entry after
    // every third one, so all 256 entries become 0, 0, 0.
    PortOut(kDacWriteIndexPort, 0);
    for (uint16_t i = 0; i < 768; ++i) {
        PortOut(kDacDataPort, 0);
    }
}

void LoadPictureColors() {
    // The index goes out again for every record although they are
    // consecutive; entries 0-21 are left as they are.
    for (uint16_t k = 0; k < kColorSettingCount; ++k) {
        const ColorSetting& setting = pictureAssets.colours[k];
        PortOut(kDacWriteIndexPort, setting.index);
        PortOut(kDacDataPort, setting.red);
        PortOut(kDacDataPort, setting.green);
        PortOut(kDacDataPort, setting.blue);
    }
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
    // 16-bit offset arithmetic, no clipping: callers stay inside 320x200.
    FrameStore(static_cast<uint16_t>(x + kFrameWidth * y), colour);
}

void ShowPicture() {
    // Bytes 0 to 63,999 in ascending order. The picture lies above the
    // program's data segment on DOS, so the copy is the platform's.
    FrameCopy(0, picturePtr, kPictureBytes);
}

void CurtainWipe() {
    // 171 steps, not 160: the last 11 repaint columns 149-170, already
    // black, and still pause, so the wipe lasts 171 x 7 ms.
    for (uint16_t wipeColumn = 0; wipeColumn <= 170; ++wipeColumn) {
        PauseMilliseconds(7);
        for (uint16_t wipeRow = 0; wipeRow < kFrameHeight; ++wipeRow) {
            PutPixel(wipeColumn, wipeRow, 0);
            PutPixel(static_cast<uint16_t>(kFrameWidth - 1 - wipeColumn),
                     static_cast<uint16_t>(kFrameHeight - 1 - wipeRow), 0);
        }
    }
}

// Bit 5 of the start scan line (CH = 20h) switches the cursor off.
void HideCursor() { BiosSetCursorShape(0x20, 0x00); }

// Start and end on scan line 7: a one-line cursor.
void ShowCursor() { BiosSetCursorShape(0x07, 0x07); }
