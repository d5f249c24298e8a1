// The desktop window: a pc::Host on the real clock that shows the emulated
// VGA at its 70 Hz refresh in a resizable SDL2 window and types the PC
// keyboard's keys into the BIOS type-ahead buffer.
#pragma once

#include <stdint.h>

#include <vector>

#include "display/frame_pacer.h"
#include "display/render.h"
#include "display/sharp_scale.h"
#include "platform/emulated/host.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace window {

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
    // Draws a frame if the pacer says one is due: something changed and the
    // refresh after the last frame has begun. Frames keep the 70 Hz
    // schedule on their own; the program never waits for one.
    void PresentIfDue(const pc::Machine& machine, uint64_t deadlineNs);
    void Present(const pc::Machine& machine);
    // The scan-out into the window's pixels, `whole` with the borders;
    // false when the window has no pixels to draw into yet.
    bool Blit(bool whole);
    // Waits for an event until `wakeNs` (UINT64_MAX: for good); false when
    // the run must end.
    bool WaitUntil(pc::Machine& machine, uint64_t wakeNs);
    bool HandlePending(pc::Machine& machine);
    void ToggleFullscreen();
    void SaveScreenshot(const pc::Machine& machine);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's own pixels; null after a resize
    display::SharpScaler scaler_;
    std::vector<uint32_t> converted_;  // the area, for a window surface not in 0x00RRGGBB words
    uint64_t startTicks_ = 0;
    uint64_t tickFrequency_ = 1;
    display::FramePacer pacer_{display::Pacing::Refresh};  // whole: the window, borders too
    display::Image* image_;  // 864 KB scan-out buffer
};

}  // namespace window
