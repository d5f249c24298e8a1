// The web page's host: a pc::Host whose waits hand the browser its event
// loop and come back in an animation frame, where the machine is stepped to
// the current time and drawn if anything visible changed. It plays the DOS
// session as the window does (the command typed, the program, the prompt
// it returns to and the commands typed there), and tells the page when
// the program waits for a key and when a run has ended. The page's Restart
// abandons whatever runs, so that the PC starts over.
#pragma once

#include <stdint.h>

#include "display/crt_scale.h"
#include "display/frame_pacer.h"
#include "display/render.h"
#include "hosts/web/page_clock.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace web {

// The page's request to start the PC over, among the keyboard words and
// Ctrl-Break (key_words.h) in its input.
constexpr int32_t kRestart = 0x20000;
// The page asks for the screen drawn again (its look changed).
constexpr int32_t kRedraw = 0x30000;
// The widest canvas the monitor's look is drawn at.
constexpr int32_t kMaxLookWidth = 1024;

// The poster the page shows before the PC starts: the title picture at
// full brightness as 320x200 RGBA pixels, in the host's frame buffer
// (which the first picture drawn overwrites).
const uint8_t* PosterRgba();

class WebHost final : public pc::Host {
public:
    // Shows the machine as it is and starts the clock; the run begins in
    // the next animation frame.
    void Begin(const pc::Machine& machine);

    uint64_t NowNs() override { return clock_.NowNs(); }
    // The screen sharp at the adapter's size (the page blows it up), or in
    // the monitor's look at a 4:3 canvas `width` pixels wide.
    void SetLook(display::Appearance appearance, int32_t width);
    bool RunUntil(pc::Machine& machine, uint64_t deadlineNs) override;
    bool AwaitKey(pc::Machine& machine) override;
    void KeyWaitBegins(pc::Machine& machine, uint32_t ordinal) override;

private:
    void TakeInput(pc::Machine& machine);
    void PresentIfChanged(const pc::Machine& machine, uint64_t displayNs);
    void Present(const pc::Machine& machine, uint64_t displayNs);
    // Waits for input or the next blink of the text screen.
    void AwaitInputOrBlink(const pc::Machine& machine);
    // The frame that showed the last picture drawn has been painted.
    void FramePainted();

    PageClock clock_;
    display::FramePacer pacer_{display::Pacing::Offered};  // on the machine's clock
    uint8_t drawnDac_[pc::kDacBytes] = {};                 // the DAC of the last picture drawn
    uint8_t shownDac_[pc::kDacBytes] = {};                 // ... and of the last one painted
    uint32_t keyWait_ = 0;                                 // ordinal of the key wait under way
    uint32_t reportedKeyWait_ = 0;
    bool runEndReported_ = false;  // the page knows the last run has ended
    bool restart_ = false;         // abandon everything until Begin
    display::Appearance appearance_ = display::Appearance::Sharp;
    int32_t lookWidth_ = 0, lookHeight_ = 0;
};

}  // namespace web
