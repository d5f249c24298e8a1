// The SDL2 window host. Time runs on the real clock; the window draws a
// frame at the emulated 70 Hz refresh only when something visible changed
// (the machine's generation, a blink phase, the window itself), and sleeps
// in SDL_WaitEventTimeout in between, so a key wait costs no CPU. Keys go
// into the BIOS buffer as the PC keyboard's words (scan code << 8 | char,
// US layout); Ctrl+Pause and Ctrl+ScrollLock are Ctrl-Break.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "display/png_file.h"
#include "emulated/machine.h"

namespace display {

namespace {

constexpr int kDefaultWidths[] = {1280, 960, 640};  // 4:3 windows, largest that fits

uint64_t FrameStartNs(uint64_t frame) {
    return (frame * pc::kRefreshNumerator + pc::kRefreshRate - 1) / pc::kRefreshRate;
}

// The main block's keys: scan code, character, with Shift, with Ctrl
// (kNone: Ctrl gives nothing).
constexpr uint16_t kNone = 0xFFFF;
struct MainKey {
    SDL_Scancode key;
    uint8_t scan;
    uint8_t normal;
    uint8_t shifted;
    uint16_t ctrl;  // the whole keyboard word
};
constexpr MainKey kMainKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 0x1B, 0x1B, 0x011B},
    {SDL_SCANCODE_1, 0x02, '1', '!', kNone},
    {SDL_SCANCODE_2, 0x03, '2', '@', 0x0300},  // Ctrl+2: NUL, read as an extended key
    {SDL_SCANCODE_3, 0x04, '3', '#', kNone},
    {SDL_SCANCODE_4, 0x05, '4', '$', kNone},
    {SDL_SCANCODE_5, 0x06, '5', '%', kNone},
    {SDL_SCANCODE_6, 0x07, '6', '^', 0x071E},
    {SDL_SCANCODE_7, 0x08, '7', '&', kNone},
    {SDL_SCANCODE_8, 0x09, '8', '*', kNone},
    {SDL_SCANCODE_9, 0x0A, '9', '(', kNone},
    {SDL_SCANCODE_0, 0x0B, '0', ')', kNone},
    {SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x0C1F},
    {SDL_SCANCODE_EQUALS, 0x0D, '=', '+', kNone},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 0x08, 0x08, 0x0E7F},
    {SDL_SCANCODE_TAB, 0x0F, 0x09, 0x00, 0x9400},  // Shift+Tab: 0F00h
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1A1B},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1B1D},
    {SDL_SCANCODE_RETURN, 0x1C, 0x0D, 0x0D, 0x1C0A},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', kNone},
    {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', kNone},
    {SDL_SCANCODE_GRAVE, 0x29, '`', '~', kNone},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x2B1C},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<', kNone},
    {SDL_SCANCODE_PERIOD, 0x34, '.', '>', kNone},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?', kNone},
    {SDL_SCANCODE_SPACE, 0x39, ' ', ' ', 0x3920},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, '/', '/', kNone},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', '*', kNone},
    {SDL_SCANCODE_KP_MINUS, 0x4A, '-', '-', kNone},
    {SDL_SCANCODE_KP_PLUS, 0x4E, '+', '+', kNone},
    {SDL_SCANCODE_KP_ENTER, 0x1C, 0x0D, 0x0D, 0x1C0A},
};

// Scan codes of the letters A-Z in the PC keyboard's rows.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys that give character 0 and a scan code: plain, with Ctrl.
struct ExtendedKey {
    SDL_Scancode key;
    uint8_t scan;
    uint8_t ctrlScan;
    char keypadDigit;  // with Num Lock on the keypad key types this instead
    bool keypad;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {SDL_SCANCODE_HOME, 0x47, 0x77, 0, false},     {SDL_SCANCODE_UP, 0x48, 0x8D, 0, false},
    {SDL_SCANCODE_PAGEUP, 0x49, 0x84, 0, false},   {SDL_SCANCODE_LEFT, 0x4B, 0x73, 0, false},
    {SDL_SCANCODE_RIGHT, 0x4D, 0x74, 0, false},    {SDL_SCANCODE_END, 0x4F, 0x75, 0, false},
    {SDL_SCANCODE_DOWN, 0x50, 0x91, 0, false},     {SDL_SCANCODE_PAGEDOWN, 0x51, 0x76, 0, false},
    {SDL_SCANCODE_INSERT, 0x52, 0x92, 0, false},   {SDL_SCANCODE_DELETE, 0x53, 0x93, 0, false},
    {SDL_SCANCODE_KP_7, 0x47, 0x77, '7', true},    {SDL_SCANCODE_KP_8, 0x48, 0x8D, '8', true},
    {SDL_SCANCODE_KP_9, 0x49, 0x84, '9', true},    {SDL_SCANCODE_KP_4, 0x4B, 0x73, '4', true},
    {SDL_SCANCODE_KP_5, 0x4C, 0x8F, '5', true},    {SDL_SCANCODE_KP_6, 0x4D, 0x74, '6', true},
    {SDL_SCANCODE_KP_1, 0x4F, 0x75, '1', true},    {SDL_SCANCODE_KP_2, 0x50, 0x91, '2', true},
    {SDL_SCANCODE_KP_3, 0x51, 0x76, '3', true},    {SDL_SCANCODE_KP_0, 0x52, 0x92, '0', true},
    {SDL_SCANCODE_KP_PERIOD, 0x53, 0x93, '.', true},
};

// The keyboard word a PC keyboard's BIOS would buffer for this key, or 0
// for keys that buffer nothing (modifiers, locks, keys a PC lacks).
uint16_t KeyWord(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    const SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
        const int i = code - SDL_SCANCODE_A;
        const uint16_t scan = static_cast<uint16_t>(kLetterScans[i] << 8);
        if (alt) return scan;
        if (ctrl) return static_cast<uint16_t>(scan | (i + 1));
        const bool upper = shift != ((key.mod & KMOD_CAPS) != 0);
        return static_cast<uint16_t>(scan | ((upper ? 'A' : 'a') + i));
    }
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        const uint8_t scan = static_cast<uint8_t>(0x3B + (code - SDL_SCANCODE_F1));
        const uint8_t offset = alt ? 0x2D : ctrl ? 0x23 : shift ? 0x19 : 0;
        return static_cast<uint16_t>((scan + offset) << 8);
    }
    if (code == SDL_SCANCODE_F12) {
        return static_cast<uint16_t>((alt ? 0x8C : ctrl ? 0x8A : shift ? 0x88 : 0x86) << 8);
    }
    for (const ExtendedKey& k : kExtendedKeys) {
        if (k.key == code) {
            const bool numLock = (key.mod & KMOD_NUM) != 0;
            if (k.keypad && numLock != shift && !ctrl && !alt) {
                return static_cast<uint16_t>(k.scan << 8 | k.keypadDigit);
            }
            return static_cast<uint16_t>((ctrl ? k.ctrlScan : k.scan) << 8);
        }
    }
    for (const MainKey& k : kMainKeys) {
        if (k.key == code) {
            if (alt) {
                // Alt with the digit row gives 78h-83h, with the rest the scan code.
                if (k.scan >= 0x02 && k.scan <= 0x0D) {
                    return static_cast<uint16_t>((k.scan + 0x76) << 8);
                }
                return static_cast<uint16_t>(k.scan << 8);
            }
            if (ctrl) {
                return k.ctrl == kNone ? 0 : k.ctrl;
            }
            if (shift && code == SDL_SCANCODE_TAB) {
                return 0x0F00;
            }
            return static_cast<uint16_t>(k.scan << 8 | (shift ? k.shifted : k.normal));
        }
    }
    return 0;
}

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
    const uint64_t frame = FrameAt(nowNs);
    return static_cast<uint32_t>(frame / kCursorBlinkFrames);  // attribute phases change on these too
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
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char name[64];
    strftime(name, sizeof name, "intro-%Y%m%d-%H%M%S.png", &local);
    RenderScreen(machine, NowNs(), *image_);
    uint8_t scaleX = 1, scaleY = 1;
    AspectFactors(image_->width, image_->height, scaleX, scaleY);
    if (WritePng(name, *image_, scaleX, scaleY)) {
        fprintf(stderr, "intro: screenshot saved as %s\n", name);
    }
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
            if (ctrl && (key.scancode == SDL_SCANCODE_PAUSE || key.scancode == SDL_SCANCODE_SCROLLLOCK)) {
                machine.dos.breakPending = 1;
                return true;
            }
            const uint16_t word = KeyWord(key);
            if (word != 0) {
                pc::PushKey(machine, word);  // a full buffer drops the key, as the BIOS does
            }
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
        uint64_t wake = FrameStartNs(FrameAt(now) + 1);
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
        if (pc::KeyAvailable(machine) || machine.dos.breakPending != 0) {
            return true;
        }
        PresentIfChanged(machine);
        bool got;
        if (machine.mode == pc::VideoMode::Text80 && !mustRedraw_) {
            // Wake only when the cursor's or the characters' blink flips.
            const uint64_t now = NowNs();
            const uint64_t flip = FrameStartNs((BlinkPhase(now) + 1) * uint64_t{kCursorBlinkFrames});
            const uint64_t waitMs = (flip - now + pc::kNsPerMs - 1) / pc::kNsPerMs;
            got = SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) != 0;
        } else {
            got = SDL_WaitEvent(&event) != 0;
        }
        if (got && !Handle(machine, event)) return false;
    }
}

}  // namespace display
