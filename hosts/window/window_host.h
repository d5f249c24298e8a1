// The desktop window: a pc::Host on the real clock that shows the emulated
// VGA at its 70 Hz refresh in a resizable SDL2 window, sharp or with a
// monitor's look, and types the PC keyboard's keys into the BIOS type-ahead
// buffer. It can pause the PC and record what it shows as a video.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "display/crt_scale.h"
#include "display/frame_pacer.h"
#include "display/render.h"
#include "platform/emulated/host.h"

namespace recording {
class VideoRecorder;
}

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

    // Opens the window showing `machine` in `appearance`. False, with the
    // reason on stderr, when there is no display.
    bool Open(const pc::Machine& machine, display::Appearance appearance);

    uint64_t NowNs() override;  // the PC's clock
    bool RunUntil(pc::Machine& machine, uint64_t deadlineNs) override;
    bool AwaitKey(pc::Machine& machine) override;

private:
    uint64_t RealNs() const;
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
    void ToggleAppearance();
    // Ctrl+Alt+F5: a video of what the window shows starts or ends.
    void ToggleRecording(const pc::Machine& machine);
    // The recording, if one runs, up to now.
    void Record(const pc::Machine& machine);
    // Alt+Pause: the PC's clock stops, or goes on from where it stopped.
    void TogglePause(pc::Machine& machine);
    // While paused: events only, the window redrawn when it asks; false
    // when the run must end.
    bool WaitWhilePaused(pc::Machine& machine);
    // The title: the program's name and what the window is doing.
    void ShowTitle();

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's own pixels; null after a resize
    display::Appearance appearance_ = display::Appearance::Sharp;
    display::ScreenScaler scaler_;
    std::vector<uint32_t> converted_;  // the area, for a window surface not in 0x00RRGGBB words
    uint64_t startTicks_ = 0;
    uint64_t tickFrequency_ = 1;
    // The PC's clock is the real one less the time spent paused.
    bool paused_ = false;
    bool redrawPaused_ = false;  // the window asked for a frame while paused
    uint64_t pausedAtNs_ = 0;    // the real clock's, when the pause began
    uint64_t pausedNs_ = 0;      // all pauses' length, ended ones
    // Keys typed while paused, typed into the PC when it goes on.
    struct HeldKey {
        int scancode;
        uint16_t modifiers;
    };
    static constexpr int kMaxHeldKeys = 16;
    HeldKey held_[kMaxHeldKeys] = {};
    int heldCount_ = 0;
    std::unique_ptr<recording::VideoRecorder> recorder_;  // Ctrl+Alt+F5's, null when none runs
    std::string recordingPath_;
    const pc::Machine* machine_ = nullptr;                 // what a recording left running at the end shows
    display::FramePacer pacer_{display::Pacing::Refresh};  // whole: the window, borders too
    display::Image* image_;                                // 864 KB scan-out buffer
};

}  // namespace window
