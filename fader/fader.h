// The palette fader: captures the 256-entry DAC palette and fades the screen
// between such a palette and black in 25 computed steps.
#pragma once

#include "platform/types.h"

void CapturePalette(PaletteBuffer& buffer);
void FadeOut(PaletteBuffer palette);
void FadeIn(PaletteBuffer palette);
void FadePaced(PaletteBuffer palette, bool toBlack);
