// The web page's host. The program only ever runs inside an animation
// frame: every wait returns in one, and what the host draws before it waits
// again is what that frame paints. A pause that ended between two frames
// ends at its own time on the machine's clock (PageClock), so between two
// frames the run does everything that fell due, and the frame shows the
// screen as it is at the frame's time; a DAC block write is held back until
// a frame has shown the colours before it.
#include "hosts/web/web_host.h"

#include <string.h>

#include <vector>

#include "hosts/web/key_words.h"
#include "hosts/web/poster.h"
#include "hosts/web/web_imports.h"

namespace web {

namespace {

display::Image image;                                        // the scan-out, 3 bytes a pixel
uint8_t rgba[display::kMaxWidth * display::kMaxHeight * 4];  // as the canvas takes it

// The monitor's look at the canvas's size, and as the canvas takes it.
display::CrtScaler crt;
std::vector<uint32_t> scaled;  // 0x00RRGGBB words, then turned into RGBA in place

uint64_t RealNs() { return static_cast<uint64_t>(web_real_ms() * 1e6); }

double RealMs(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// The scan-out as the canvas takes it, opaque.
void ToRgba() {
    const uint32_t pixels = uint32_t{image.width} * image.height;
    for (uint32_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = image.rgb[3 * i];
        rgba[4 * i + 1] = image.rgb[3 * i + 1];
        rgba[4 * i + 2] = image.rgb[3 * i + 2];
        rgba[4 * i + 3] = 0xFF;
    }
}

}  // namespace

const uint8_t* PosterRgba() {
    // The picture the run will show: a made intro's once the page has
    // handed it over.
    PosterImage(pictureAssets.image, pictureAssets.colours, image);
    ToRgba();
    return rgba;
}

void WebHost::Begin(const pc::Machine& machine) {
    // Drawn at once rather than in a frame of its own: the browser paints
    // it in the next frame all the same, and the page shows sooner.
    clock_.Start(RealNs());
    keyWait_ = reportedKeyWait_ = 0;
    restart_ = false;
    Present(machine, 0);
    web_next_frame();
    FramePainted();
}

void WebHost::TakeInput(pc::Machine& machine) {
    for (int32_t input = web_take_input(); input >= 0; input = web_take_input()) {
        if (input == kRestart) {
            restart_ = true;
        } else if (input == kRedraw) {
            pacer_.Invalidate();
        } else if (input == kCtrlBreak) {
            pc::PressCtrlBreak(machine);
        } else if (input > 0 && input <= 0xFFFF) {
            pc::PushKey(machine, static_cast<uint16_t>(input));  // a full buffer drops it, as the BIOS does
        }
    }
}

void WebHost::Present(const pc::Machine& machine, uint64_t displayNs) {
    const display::Look look = display::LookAt(machine, displayNs);
    display::RenderScreen(machine, displayNs, image);
    if (appearance_ == display::Appearance::Crt && lookWidth_ > 0 && lookHeight_ > 0) {
        // Already at the canvas's 4:3 size: its pixels are square.
        const size_t pixels = static_cast<size_t>(lookWidth_) * static_cast<size_t>(lookHeight_);
        scaled.resize(pixels);
        crt.Scale(image, scaled.data(), static_cast<size_t>(lookWidth_), lookWidth_, lookHeight_);
        // In memory (little-endian) R, G, B and opaque: 0xFFBBGGRR.
        for (uint32_t& p : scaled) p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        web_present(reinterpret_cast<const uint8_t*>(scaled.data()), lookWidth_, lookHeight_, 1, 1);
    } else {
        ToRgba();
        uint8_t scaleX = 1, scaleY = 1;
        display::AspectFactors(image.width, image.height, scaleX, scaleY);
        web_present(rgba, image.width, image.height, scaleX, scaleY);
    }
    memcpy(drawnDac_, machine.dac.entries, sizeof drawnDac_);
    pacer_.Drawn(look, displayNs, displayNs);
}

void WebHost::SetLook(display::Appearance appearance, int32_t width) {
    appearance_ = appearance;
    // 4:3, from 320 wide up to 1024x768, where every scan line has two
    // rows of pixels and a frame takes about 11 ms in WebAssembly, within
    // a 60 Hz display's 16.7; the browser scales it the rest of the way.
    lookWidth_ = width < 320 ? 320 : width > kMaxLookWidth ? kMaxLookWidth : width;
    lookHeight_ = lookWidth_ * 3 / 4;
}

void WebHost::PresentIfChanged(const pc::Machine& machine, uint64_t displayNs) {
    // Every DAC write bumps the generation, so a stale look covers the colours.
    if (pacer_.DrawNow(display::LookAt(machine, displayNs), displayNs, UINT64_MAX)) {
        Present(machine, displayNs);
    }
}

void WebHost::FramePainted() { memcpy(shownDac_, drawnDac_, sizeof shownDac_); }

bool WebHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) {
    bool held = false;
    for (;;) {
        TakeInput(machine);
        if (restart_) return false;
        const uint64_t real = RealNs();
        const bool coloursShown = memcmp(shownDac_, machine.dac.entries, sizeof shownDac_) == 0;
        if (clock_.WaitOver(deadlineNs, real, coloursShown, held)) {
            return true;
        }
        PresentIfChanged(machine, clock_.DisplayNs(real));
        web_next_frame();
        FramePainted();
    }
}

void WebHost::KeyWaitBegins(pc::Machine&, uint32_t ordinal) { keyWait_ = ordinal; }

void WebHost::AwaitInputOrBlink(const pc::Machine& machine) {
    const uint64_t real = RealNs();
    const uint64_t displayNs = clock_.DisplayNs(real);
    PresentIfChanged(machine, displayNs);
    // Wake only when the cursor's or the characters' blink flips.
    const uint64_t wake = pacer_.WakeAt(display::LookAt(machine, displayNs), displayNs, UINT64_MAX);
    double wakeAtMs = -1;
    if (wake != UINT64_MAX) wakeAtMs = RealMs(real + (wake > displayNs ? wake - displayNs : 0));
    web_await_input(wakeAtMs);
    FramePainted();
}

bool WebHost::AwaitKey(pc::Machine& machine) {
    if (machine.exited == 0) {
        runEndReported_ = false;
    } else if (!runEndReported_) {
        // At the DOS prompt after a run: drawn first, so the page says the
        // run has ended once the screen shows the prompt. The next run
        // counts its key waits from 1 again.
        PresentIfChanged(machine, clock_.DisplayNs(RealNs()));
        web_run_ended(machine.exitCode);
        runEndReported_ = true;
        keyWait_ = reportedKeyWait_ = 0;
    }
    for (;;) {
        TakeInput(machine);
        if (restart_) return false;
        if (pc::KeyOrBreakPending(machine)) {
            clock_.KeyArrived(RealNs());
            return true;
        }
        if (machine.exited == 0 && reportedKeyWait_ != keyWait_) {
            // Drawn first, so the page says it waits once the screen shows it.
            PresentIfChanged(machine, clock_.DisplayNs(RealNs()));
            reportedKeyWait_ = keyWait_;
            web_key_wait(static_cast<int32_t>(keyWait_));
        }
        AwaitInputOrBlink(machine);
    }
}

}  // namespace web
