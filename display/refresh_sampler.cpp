// The refresh keys: the parts of the machine a refresh's picture is made of.
#include "display/refresh_sampler.h"

#include "display/render.h"

namespace display {

RefreshKey KeyOfRefresh(const pc::Machine& machine, uint64_t refreshNs) {
    RefreshKey key{machine.generation, machine.mode, -1, -1};
    if (machine.mode == pc::VideoMode::Graphics320) return key;
    uint8_t first, last;
    if (pc::CursorScanLines(machine.text, first, last)) {
        key.cursorPhase = BlinkOn(refreshNs, kCursorBlinkFrames) ? 1 : 0;
    }
    if (AnyCellBlinks(machine.text)) {
        key.blinkPhase = BlinkOn(refreshNs, kAttributeBlinkFrames) ? 1 : 0;
    }
    return key;
}

}  // namespace display
