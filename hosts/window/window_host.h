// The desktop window: a pc::Host on the real clock that shows the emulated
// VGA at its 70 Hz refresh in a resizable SDL2 window and types the PC
// keyboard's keys into the BIOS type-ahead buffer.
#pragma once

#include <stdint.h>

#include <vector>

#include "display/render.h"
#include "display/sharp_scale.h"
#include "platform/emulated/host.h"

struct SDL_Window;
struct SDL_Surface;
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
    // Something visible changed since the last frame: the machine, a blink
    // phase of what is on screen, the window itself.
    bool Dirty(const pc::Machine& machine, uint64_t nowNs) const;
    // Draws a frame if one is due: something changed and the refresh after
    // the last frame has begun. Frames keep the 70 Hz schedule on their
    // own; the program never waits for one.
    void PresentIfDue(const pc::Machine& machine);
    void Present(const pc::Machine& machine);
    // When the host must next wake to draw, at the latest `limitNs`.
    uint64_t NextFrameWake(const pc::Machine& machine, uint64_t nowNs, uint64_t limitNs) const;
    // Waits for an event until `wakeNs` (UINT64_MAX: for good); false when
    // the run must end.
    bool WaitUntil(pc::Machine& machine, uint64_t wakeNs);
    bool HandlePending(pc::Machine& machine);
    void ToggleFullscreen();
    void SaveScreenshot(const pc::Machine& machine);
    // The blink phases at `nowNs`, to tell when a redraw is due.
    uint32_t BlinkPhase(uint64_t nowNs) const;

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's own pixels; null after a resize
    SharpScaler scaler_;
    std::vector<uint32_t> converted_;  // the area, for a window surface not in 0x00RRGGBB words
    uint64_t startTicks_ = 0;
    uint64_t tickFrequency_ = 1;
    uint64_t nextFrameNs_ = 0;  // the refresh after the last frame's
    uint32_t shownGeneration_ = 0;
    uint32_t shownBlink_ = 0;
    bool shownBlinks_ = false;  // the cursor or a cell on screen blinks
    bool mustRedraw_ = true;    // the whole window, borders too
    Image* image_;  // 864 KB scan-out buffer
};

}  // namespace display
