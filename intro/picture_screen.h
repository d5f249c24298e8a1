// Building and tearing down the picture screen in mode 13h, and the two
// cursor shapes of the text screen.
#pragma once

#include <stdint.h>

void SetVideoMode(uint8_t mode);
void BlackenPalette();
void LoadPictureColors();
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
void ShowPicture();
void CurtainWipe();
void HideCursor();
void ShowCursor();
