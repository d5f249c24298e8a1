// GIF frames from the machine: mode 13h through the DAC as the colour table,
// the text modes through their scan-out's colours.
#include "recording/gif_frame.h"

#include <stddef.h>

namespace recording {

namespace {

GifColour Pack(uint8_t r, uint8_t g, uint8_t b) { return GifColour{r} << 16 | GifColour{g} << 8 | b; }

}  // namespace

bool SameLook(const GifFrame& a, const GifFrame& b) {
    for (uint32_t i = 0; i < kGifPixels; ++i) {
        if (a.At(i) != b.At(i)) return false;
    }
    return true;
}

bool BuildGifFrame(const pc::Machine& machine, uint64_t ns, display::Image& scratch, GifFrame& out) {
    if (machine.mode == pc::VideoMode::Graphics320) {
        // Pixel values are DAC entries: the colour table is the DAC itself.
        display::Rgb dac[256];
        display::DacColours(machine, dac);
        for (uint16_t i = 0; i < 256; ++i) out.colours[i] = Pack(dac[i].r, dac[i].g, dac[i].b);
        out.colourCount = 256;
        uint8_t* to = out.pixels.data();
        for (uint32_t y = 0; y < kGifHeight; ++y) {
            const uint8_t* row = machine.video + (y * display::kGraphicsHeight / kGifHeight) * display::kGraphicsWidth;
            for (uint32_t x = 0; x < kGifWidth; ++x) *to++ = row[x * display::kGraphicsWidth / kGifWidth];
        }
        return true;
    }
    // Text: the scan-out's colours, gathered into a table of their own (the
    // 16 attribute colours and the black overscan at most).
    display::RenderScreen(machine, ns, scratch);
    const display::Image& in = scratch;
    uint16_t count = 0;
    uint16_t lastHit = 0;
    uint8_t* to = out.pixels.data();
    for (uint32_t y = 0; y < kGifHeight; ++y) {
        const uint8_t* row = in.rgb + 3 * size_t{y * in.height / kGifHeight} * in.width;
        for (uint32_t x = 0; x < kGifWidth; ++x) {
            const uint8_t* p = row + 3 * (x * in.width / kGifWidth);
            const GifColour c = Pack(p[0], p[1], p[2]);
            if (count == 0 || out.colours[lastHit] != c) {
                uint16_t i = 0;
                while (i < count && out.colours[i] != c) ++i;
                if (i == count) {
                    if (count == 256) return false;
                    out.colours[count++] = c;
                }
                lastHit = i;
            }
            *to++ = static_cast<uint8_t>(lastHit);
        }
    }
    uint16_t size = 2;
    while (size < count) size *= 2;
    for (uint16_t i = count; i < size; ++i) out.colours[i] = 0;
    out.colourCount = size;
    return true;
}

}  // namespace recording
