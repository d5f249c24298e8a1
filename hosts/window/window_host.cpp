// The SDL2 window host. Time runs on the real clock; the window draws a
// frame at the emulated 70 Hz refresh only when something visible changed
// (the machine's generation, a blink phase, the window itself), and sleeps
// in SDL_WaitEventTimeout in between, so a key wait costs no CPU. Keys go
// into the BIOS buffer as the PC keyboard's words (sdl_keys.h, US layout);
// Ctrl+Pause and Ctrl+ScrollLock are Ctrl-Break.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "emulated/keyboard.h"
#include "hosts/window/screenshot.h"
#include "hosts/window/sdl_keys.h"

namespace display {

namespace {

constexpr int kDefaultWidths[] = {1280, 960, 640};  // 4:3 windows, largest that fits

// Starts SDL's video on a real display. Unless SDL_VIDEODRIVER names one
// (kmsdrm plays on a Linux console without a desktop), only the drivers
// whose display the environment announces are tried: never SDL's invisible
// fallbacks (offscreen, dummy), which would play the run to nobody, nor the
// console's framebuffer, which would take over a terminal that did not ask.
bool StartVideo() {
    const char* chosen = getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && chosen[0] != 0) {
        return SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const char* x11 = getenv("DISPLAY");
    const char* candidates[2];
    int count = 0;
    if (wayland != nullptr && wayland[0] != 0) candidates[count++] = "wayland";
    if (x11 != nullptr && x11[0] != 0) candidates[count++] = "x11";
    for (int i = 0; i < count; ++i) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, candidates[i]);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

WindowHost::WindowHost() : image_(new Image()) {}

WindowHost::~WindowHost() {
    if (stretch_ != nullptr) SDL_DestroyTexture(stretch_);
    if (screen_ != nullptr) SDL_DestroyTexture(screen_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (window_ != nullptr || SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_Quit();
    delete image_;
}

bool WindowHost::Open(const pc::Machine& machine) {
    startTicks_ = SDL_GetPerformanceCounter();
    tickFrequency_ = SDL_GetPerformanceFrequency();
    if (!StartVideo()) {
        const char* why = SDL_GetError();
        fprintf(stderr,
                "intro: no display to open a window on%s%s%s; to record the run without one, use "
                "intro-capture (intro-capture --help)\n",
                why[0] != 0 ? " (" : "", why, why[0] != 0 ? ")" : "");
        return false;
    }
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    int width = kDefaultWidths[sizeof kDefaultWidths / sizeof kDefaultWidths[0] - 1];
    for (int w : kDefaultWidths) {
        if (w * 10 <= usable.w * 9 && w * 3 / 4 * 10 <= usable.h * 9) {
            width = w;
            break;
        }
    }
    window_ = SDL_CreateWindow("intro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, width * 3 / 4,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ != nullptr) {
        // The scaling is drawn on the CPU into the window's own buffer: a
        // frame is at most a few megapixels at 70 Hz, and only when something
        // changed, while a GL context alone costs 80 MB and 100 ms to start.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        fprintf(stderr, "intro: cannot open a window (%s); to record the run without one, use intro-capture\n",
                SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    Present(machine);
    return true;
}

uint64_t WindowHost::NowNs() {
    const uint64_t ticks = SDL_GetPerformanceCounter() - startTicks_;
    return ticks / tickFrequency_ * 1000000000ull + ticks % tickFrequency_ * 1000000000ull / tickFrequency_;
}

uint32_t WindowHost::BlinkPhase(uint64_t nowNs) const {
    // The attribute blink's phases change on the cursor's too.
    return static_cast<uint32_t>(display::BlinkPhase(nowNs, kCursorBlinkFrames));
}

void WindowHost::PresentIfChanged(const pc::Machine& machine) {
    const uint32_t blink = machine.mode == pc::VideoMode::Text80 ? BlinkPhase(NowNs()) : 0;
    if (mustRedraw_ || machine.generation != shownGeneration_ || blink != shownBlink_) {
        Present(machine);
    }
}

void WindowHost::Present(const pc::Machine& machine) {
    const uint64_t now = NowNs();
    RenderScreen(machine, now, *image_);
    shownGeneration_ = machine.generation;
    shownBlink_ = machine.mode == pc::VideoMode::Text80 ? BlinkPhase(now) : 0;
    mustRedraw_ = false;

    if (screen_ == nullptr || screenWidth_ != image_->width || screenHeight_ != image_->height) {
        if (screen_ != nullptr) SDL_DestroyTexture(screen_);
        screen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image_->width,
                                    image_->height);
        SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
        screenWidth_ = image_->width;
        screenHeight_ = image_->height;
        stretchWidth_ = 0;
    }
    SDL_UpdateTexture(screen_, nullptr, image_->rgb, 3 * image_->width);

    // The largest 4:3 area of the drawable (in real pixels on high-DPI
    // screens), centred, black around it.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_Rect area;
    if (outW * 3 > outH * 4) {
        area.h = outH;
        area.w = outH * 4 / 3;
    } else {
        area.w = outW;
        area.h = outW * 3 / 4;
    }
    area.x = (outW - area.w) / 2;
    area.y = (outH - area.h) / 2;

    // Sharp pixels at any size: blow the scan-out up by the smallest whole
    // factors that reach the area, with every pixel the same size, then
    // shrink that smoothly to the area. Only the last fraction of a pixel at
    // each edge is blended; when the area is a whole multiple, nothing is.
    const int factorX = (area.w + screenWidth_ - 1) / screenWidth_;
    const int factorY = (area.h + screenHeight_ - 1) / screenHeight_;
    const int wantW = screenWidth_ * (factorX > 0 ? factorX : 1);
    const int wantH = screenHeight_ * (factorY > 0 ? factorY : 1);
    if (stretch_ == nullptr || stretchWidth_ != wantW || stretchHeight_ != wantH) {
        if (stretch_ != nullptr) SDL_DestroyTexture(stretch_);
        stretch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, wantW, wantH);
        SDL_SetTextureScaleMode(stretch_, SDL_ScaleModeLinear);
        stretchWidth_ = wantW;
        stretchHeight_ = wantH;
    }
    SDL_SetRenderTarget(renderer_, stretch_);
    SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, stretch_, nullptr, &area);
    SDL_RenderPresent(renderer_);
}

void WindowHost::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    mustRedraw_ = true;
}

void WindowHost::SaveScreenshot(const pc::Machine& machine) {
    RenderScreen(machine, NowNs(), *image_);
    SaveScreenshotHere(*image_);
    mustRedraw_ = true;  // the window's own picture was drawn from this buffer
}

bool WindowHost::Handle(pc::Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            mustRedraw_ = true;
            return true;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            const bool alt = (key.mod & KMOD_ALT) != 0;
            const bool ctrl = (key.mod & KMOD_CTRL) != 0;
            if ((alt && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) ||
                key.scancode == SDL_SCANCODE_F11) {
                if (event.key.repeat == 0) ToggleFullscreen();
                return true;
            }
            if (ctrl && key.scancode == SDL_SCANCODE_F5) {
                if (event.key.repeat == 0) SaveScreenshot(machine);
                return true;
            }
            // Ctrl-Break or the key's word; a full buffer drops it, as the BIOS does.
            pc::PressKey(machine, PcKeyOf(key.scancode), ShiftStateOf(key.mod));
            return true;
        }
        default:
            return true;
    }
}

bool WindowHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) {
    for (;;) {
        PresentIfChanged(machine);
        const uint64_t now = NowNs();
        if (now >= deadlineNs) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                if (!Handle(machine, event)) return false;
            }
            return true;
        }
        // Wake for the next refresh, when a redraw may be due, or the deadline.
        uint64_t wake = pc::RefreshAfterNs(now);
        if (wake > deadlineNs) wake = deadlineNs;
        const uint64_t waitNs = wake - now;
        SDL_Event event;
        bool got;
        if (waitNs >= pc::kNsPerMs) {
            got = SDL_WaitEventTimeout(&event, static_cast<int>(waitNs / pc::kNsPerMs)) != 0;
        } else {
            // Less than the event wait's 1 ms granularity: sleep it off.
            const timespec pause{0, static_cast<long>(waitNs)};
            nanosleep(&pause, nullptr);
            got = SDL_PollEvent(&event) != 0;
        }
        if (got && !Handle(machine, event)) return false;
    }
}

bool WindowHost::AwaitKey(pc::Machine& machine) {
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (!Handle(machine, event)) return false;
        }
        if (pc::KeyOrBreakPending(machine)) {
            return true;
        }
        PresentIfChanged(machine);
        bool got;
        if (machine.mode == pc::VideoMode::Text80 && !mustRedraw_) {
            // Wake only when the cursor's or the characters' blink flips.
            const uint64_t now = NowNs();
            const uint64_t flip = NextBlinkFlipNs(now, kCursorBlinkFrames);
            const uint64_t waitMs = (flip - now + pc::kNsPerMs - 1) / pc::kNsPerMs;
            got = SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) != 0;
        } else {
            got = SDL_WaitEvent(&event) != 0;
        }
        if (got && !Handle(machine, event)) return false;
    }
}

}  // namespace display
