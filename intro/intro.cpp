// The fixed order of the run: 23 steps, no branches, no status checks.
#include "intro/intro.h"

#include "credits/credits.h"
#include "fader/fader.h"
#include "intro/picture_assets.h"
#include "intro/picture_screen.h"
#include "platform/keyboard.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "platform/forbidden.h"

PaletteBuffer paletteBuffer;
const uint8_t* picturePtr;

void RunIntro() {
    CapturePalette(paletteBuffer);     //  1 the DOS screen's colours
    FadeOut(paletteBuffer);            //  2
    picturePtr = pictureAssets.image;  //  3
    SetVideoMode(0x13);                //  4 320x200, 256 colours
    BlackenPalette();                  //  5
    LoadPictureColors();               //  6 entries 22-255
    CapturePalette(paletteBuffer);     //  7 the picture's palette
    FadeOut(paletteBuffer);            //  8 only index 0 on screen: unseen
    ShowPicture();                     //  9 into the frame while all black
    FadePaced(paletteBuffer, false);   // 10 20 ms after each step
    WaitForKey();                      // 11
    CurtainWipe();                     // 12
    SetVideoMode(0x03);                // 13
    SwitchTextMode(kTextMode80x50);    // 14 80x50 through the 8x8 font
    HideCursor();                      // 15
    CapturePalette(paletteBuffer);     // 16 the text screen's colours
    FadeOut(paletteBuffer);            // 17 blank screen: unseen
    WriteCreditsScreen();              // 18 drawn while all black
    FadeIn(paletteBuffer);             // 19 no pauses
    WaitForKey();                      // 20
    SwitchTextMode(kTextMode80x25);    // 21
    ShowCursor();                      // 22
    EndProgram(0);                     // 23
}
