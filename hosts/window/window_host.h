// The desktop window: a pc::Host on the real clock that shows the emulated
// VGA at its 70 Hz refresh in a resizable SDL2 window and types the PC
// keyboard's keys into the BIOS type-ahead buffer.
#pragma once

#include <stdint.h>

#include "emulated/host.h"
#include "display/render.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace display {

class WindowHost final : public pc::Host {
public:
    WindowHost();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window showing `machine`. False, with the reason on stderr,
    // when there is no display.
    bool Open(const pc::Machine& machine);

    uint64_t NowNs() override;
    bool RunUntil(pc::Machine& machine, uint64_t deadlineNs) override;
    bool AwaitKey(pc::Machine& machine) override;

private:
    // Handles one event; false when the run must end (window closed, a
    // termination signal, which SDL turns into a quit event).
    bool Handle(pc::Machine& machine, const SDL_Event& event);
    // Draws the machine if anything visible changed since the last frame.
    void PresentIfChanged(const pc::Machine& machine);
    void Present(const pc::Machine& machine);
    void ToggleFullscreen();
    void SaveScreenshot(const pc::Machine& machine);
    // The blink phases at `nowNs`, to tell when a redraw is due.
    uint32_t BlinkPhase(uint64_t nowNs) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* screen_ = nullptr;   // the scan-out at its own size
    SDL_Texture* stretch_ = nullptr;  // the scan-out blown up by whole factors
    uint16_t screenWidth_ = 0, screenHeight_ = 0;
    int stretchWidth_ = 0, stretchHeight_ = 0;
    uint64_t startTicks_ = 0;
    uint64_t tickFrequency_ = 1;
    uint32_t shownGeneration_ = 0;
    uint32_t shownBlink_ = 0;
    bool mustRedraw_ = true;
    Image* image_;  // 864 KB scan-out buffer
};

}  // namespace display
