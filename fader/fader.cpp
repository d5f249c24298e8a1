// The palette fader: reads the VGA DAC's 256 entries through the video BIOS
// and fades between a palette and black by rewriting all 256 entries with
// 25 computed step tables (INT 10h AX=1017h / AX=1012h).
#include "fader/fader.h"

#include "fader/fade_math.h"
#include "platform/timer.h"
#include "platform/video_bios.h"

#include "platform/forbidden.h"

namespace {

constexpr uint16_t kDacEntries = 256;
constexpr uint16_t kPacedStepMs = 20;

// `source` is the fade's own copy of the caller's palette (taken by value
// on entry); it is only read. Every step starts afresh from it.
void Fade(const PaletteBuffer& source, bool toBlack, bool paced) {
    PaletteBuffer table;
    for (uint16_t step = 0; step < fade::kFadeSteps; ++step) {
        fade::ComputeFadeStep(source, static_cast<uint8_t>(step), toBlack,
                              table);
        BiosWriteDacBlock(0, kDacEntries, table.bytes);
        if (paced) {
            PauseMilliseconds(kPacedStepMs);
        }
    }
}

}  // namespace

void CapturePalette(PaletteBuffer& buffer) {
    BiosReadDacBlock(0, kDacEntries, buffer.bytes);
}

void FadeOut(PaletteBuffer palette) { Fade(palette, true, false); }

void FadeIn(PaletteBuffer palette) { Fade(palette, false, false); }

void FadePaced(PaletteBuffer palette, bool toBlack) {
    Fade(palette, toBlack, true);
}
