// The SDL2 window host. Time runs on the real clock and belongs to the
// program: the window draws a frame at the emulated 70 Hz refresh, at most
// one a refresh and only when something visible changed (the machine's
// generation, a blink phase of something that can blink, the window
// itself), always of the newest state, and never makes the program wait
// for it: a pause keeps its own schedule (the session counts each one from
// where the last was due to end), so a frame drawn during a wipe step only
// shifts that step, never the run. A DAC block write waits for the refresh
// after the one before it; at that refresh the write comes first and the
// frame right after it, so every step of an unpaced fade is on screen for
// a frame and none waits a frame for a redraw of the one before. The
// scaling is the sharp scaler's, on the CPU straight into the window's own
// pixels (MIT-SHM on X11): a few milliseconds even at 2560x1920, where a GL
// context alone would cost 100 ms at start-up.
// Between frames the host sleeps in SDL_WaitEventTimeout, and in a key wait
// with nothing that blinks in SDL_WaitEvent, so a key wait costs no CPU.
// Keys go into the BIOS buffer as the PC keyboard's words (sdl_keys.h, US
// layout); Ctrl+Pause and Ctrl+ScrollLock are Ctrl-Break. When to draw and
// when to wake is the frame pacer's (display/frame_pacer.h), at its
// Refresh pacing.
// Alt+Pause stops the PC's clock: the program's waits and the blinking
// stand still, keys typed meanwhile are held, and when it goes on every
// wait ends as far after the pause as it would have after its start.
// Ctrl+Alt+F5 records what the window shows through the video recorder, on
// the PC's clock, so a pause is left out of the video.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef INTRO_WINDOW_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

#include "hosts/window/screenshot.h"
#include "hosts/window/sdl_keys.h"
#include "platform/emulated/keyboard.h"
#include "recording/video_recorder.h"

namespace window {

namespace {

constexpr int kDefaultWidths[] = {1280, 960, 640};  // 4:3 windows, largest that fits

#ifdef INTRO_WINDOW_X11
// Xlib's own handler: it prints the error and ends the process with 1.
int (*xlibErrorHandler)(Display*, XErrorEvent*) = nullptr;

// SDL wakes its own wait for events by sending its window an event over a
// second connection to the X server. When the window is destroyed right
// after a key (EXIT, the window closed), the server may carry out the
// destruction first, on a busy machine, and the late send fails with
// BadWindow, read when SDL closes that connection at exit: through Xlib's
// handler the program would end with 1 instead of the run's own code. An
// event sent to a window that is gone is nothing to act on; every other
// error still ends the program through Xlib's handler.
int IgnoreSendToGoneWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return xlibErrorHandler(display, error);
}

// Before SDL starts, so that SDL's own handler passes errors on to this one.
void HandleX11Errors() {
    if (xlibErrorHandler != nullptr) return;
    xlibErrorHandler = XSetErrorHandler(IgnoreSendToGoneWindow);
    if (xlibErrorHandler == nullptr) XSetErrorHandler(nullptr);  // no handler to pass errors on to
}
#else
void HandleX11Errors() {}
#endif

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

// What SDL would set up at start-up that this window never uses, each
// costing the first frame milliseconds: the window's pixels through a GL
// renderer (a context takes 100 ms and 80 MB; the native MIT-SHM buffer is
// what the CPU scaler wants), a D-Bus call to hold off the screen saver
// (nothing here needs it held off: a key wait may last for hours), the X
// input method's compose table, which Xlib parses from a text file (about
// 10 ms) for text input the PC keyboard's key words never take, and a
// session bus launched only to be asked about an input method.
void TrimStartUp() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    // SDL asks the session bus for an input method. Without a session
    // (none announced), D-Bus would launch a bus daemon of its own for the
    // question, and leave it running; an address nothing answers on makes
    // the question fail at once instead.
    const char* bus = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || bus[0] == 0) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

// The largest 4:3 area of a `width` x `height` surface, centred.
SDL_Rect AreaOf(int width, int height) {
    SDL_Rect area;
    if (width * 3 > height * 4) {
        area.h = height;
        area.w = height * 4 / 3;
    } else {
        area.w = width;
        area.h = width * 3 / 4;
    }
    area.x = (width - area.w) / 2;
    area.y = (height - area.h) / 2;
    return area;
}

}  // namespace

WindowHost::WindowHost() : image_(new display::Image()) {}

WindowHost::~WindowHost() {
    // A recording still running when the program ends is kept.
    if (recorder_ != nullptr && machine_ != nullptr) ToggleRecording(*machine_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (window_ != nullptr || SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_Quit();
    delete image_;
}

bool WindowHost::Open(const pc::Machine& machine, display::Appearance appearance) {
    appearance_ = appearance;
    machine_ = &machine;
    startTicks_ = SDL_GetPerformanceCounter();
    tickFrequency_ = SDL_GetPerformanceFrequency();
    TrimStartUp();
    HandleX11Errors();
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
        surface_ = SDL_GetWindowSurface(window_);
    }
    if (surface_ == nullptr) {
        fprintf(stderr, "intro: cannot open a window (%s); to record the run without one, use intro-capture\n",
                SDL_GetError());
        return false;
    }
#ifdef __linux__
    // Pauses are 7 and 20 ms: no need for the kernel's 50 us of slack on each.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    // The first frame at once, while the window is being mapped.
    Present(machine);
    SDL_SetWindowMinimumSize(window_, 320, 240);
    return true;
}

uint64_t WindowHost::RealNs() const {
    const uint64_t ticks = SDL_GetPerformanceCounter() - startTicks_;
    return ticks / tickFrequency_ * 1000000000ull + ticks % tickFrequency_ * 1000000000ull / tickFrequency_;
}

uint64_t WindowHost::NowNs() { return (paused_ ? pausedAtNs_ : RealNs()) - pausedNs_; }

void WindowHost::PresentIfDue(const pc::Machine& machine, uint64_t deadlineNs) {
    const uint64_t now = NowNs();
    if (pacer_.DrawNow(display::LookAt(machine, now), now, deadlineNs)) {
        Present(machine);
    }
}

void WindowHost::Present(const pc::Machine& machine) {
    const uint64_t start = NowNs();
    const display::Look look = display::LookAt(machine, start);
    display::RenderScreen(machine, start, *image_);
    const bool whole = pacer_.WholeDue();
    const bool drawn = Blit(whole);
    pacer_.Drawn(look, start, NowNs());
    if (!drawn) pacer_.Invalidate();  // drawn at the next refresh
}

bool WindowHost::Blit(bool whole) {
    if (surface_ == nullptr) {
        // After a resize: the window's new pixels, all to be drawn.
        surface_ = SDL_GetWindowSurface(window_);
        whole = true;
        if (surface_ == nullptr) return false;
    }
    const SDL_Rect area = AreaOf(surface_->w, surface_->h);
    if (area.w <= 0 || area.h <= 0) return true;
    if (whole) {
        // Black around the area (the area itself is drawn over in full).
        const Uint32 black = SDL_MapRGB(surface_->format, 0, 0, 0);
        const SDL_Rect borders[4] = {{0, 0, surface_->w, area.y},
                                     {0, area.y + area.h, surface_->w, surface_->h - area.y - area.h},
                                     {0, area.y, area.x, area.h},
                                     {area.x + area.w, area.y, surface_->w - area.x - area.w, area.h}};
        for (const SDL_Rect& border : borders) {
            if (border.w > 0 && border.h > 0) SDL_FillRect(surface_, &border, black);
        }
    }
    const uint32_t format = surface_->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The window's own 0x00RRGGBB words (as on every 24-bit X11 and
        // Wayland screen): scaled straight into them.
        SDL_LockSurface(surface_);
        uint32_t* pixels = static_cast<uint32_t*>(surface_->pixels);
        const size_t pitch = static_cast<size_t>(surface_->pitch) / 4;
        scaler_.Scale(appearance_, *image_, pixels + static_cast<size_t>(area.y) * pitch + area.x, pitch, area.w,
                      area.h);
        SDL_UnlockSurface(surface_);
    } else {
        // Any other layout: scaled into words of our own, converted by SDL.
        converted_.resize(static_cast<size_t>(area.w) * static_cast<size_t>(area.h));
        scaler_.Scale(appearance_, *image_, converted_.data(), static_cast<size_t>(area.w), area.w, area.h);
        SDL_Surface* words = SDL_CreateRGBSurfaceWithFormatFrom(converted_.data(), area.w, area.h, 32, 4 * area.w,
                                                                SDL_PIXELFORMAT_RGB888);
        if (words != nullptr) {
            SDL_Rect to = area;
            SDL_BlitSurface(words, nullptr, surface_, &to);
            SDL_FreeSurface(words);
        }
    }
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else {
        SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    }
    return true;
}

void WindowHost::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    pacer_.Invalidate();
}

void WindowHost::SaveScreenshot(const pc::Machine& machine) {
    display::RenderScreen(machine, NowNs(), *image_);
    SaveScreenshotHere(*image_);
    pacer_.Invalidate();  // the window's own picture was drawn from this buffer
}

void WindowHost::ToggleAppearance() {
    appearance_ = appearance_ == display::Appearance::Sharp ? display::Appearance::Crt : display::Appearance::Sharp;
    fprintf(stderr, "intro: look %s\n", display::AppearanceName(appearance_));
    pacer_.Invalidate();
    redrawPaused_ = true;
}

void WindowHost::ShowTitle() {
    const char* title = paused_ && recorder_ != nullptr ? "intro - paused, recording"
                        : paused_                       ? "intro - paused (Alt+Pause goes on)"
                        : recorder_ != nullptr          ? "intro - recording"
                                                        : "intro";
    SDL_SetWindowTitle(window_, title);
}

void WindowHost::TogglePause(pc::Machine& machine) {
    if (!paused_) {
        pausedAtNs_ = RealNs();
        paused_ = true;
    } else {
        pausedNs_ += RealNs() - pausedAtNs_;
        paused_ = false;
        for (int i = 0; i < heldCount_; ++i) {
            pc::PressKey(machine, PcKeyOf(static_cast<SDL_Scancode>(held_[i].scancode)),
                         ShiftStateOf(held_[i].modifiers));
        }
        heldCount_ = 0;
    }
    ShowTitle();
}

bool WindowHost::WaitWhilePaused(pc::Machine& machine) {
    while (paused_) {
        if (redrawPaused_) {
            redrawPaused_ = false;
            Present(machine);
        }
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0 || !Handle(machine, event)) return false;
    }
    return true;
}

void WindowHost::ToggleRecording(const pc::Machine& machine) {
    if (recorder_ != nullptr) {
        const bool kept = recorder_->Finish(machine, NowNs());
        recorder_.reset();
        if (kept) fprintf(stderr, "intro: recording saved as %s\n", recordingPath_.c_str());
        ShowTitle();
        return;
    }
    if (!recording::VideoAvailable()) {
        fprintf(stderr, "intro: cannot record: this build has no video recording (built without FFmpeg's libraries)\n");
        return;
    }
    const std::string path = RecordingPathHere();
    if (path.empty()) return;
    recording::VideoSettings settings;
    settings.appearance = appearance_;
    settings.startNs = NowNs();
    // The window's own 4:3 area where it is one a video can have; the
    // video's default size otherwise.
    if (surface_ != nullptr) {
        const SDL_Rect area = AreaOf(surface_->w, surface_->h);
        const uint32_t w = static_cast<uint32_t>(area.w) / 8 * 8;
        if (recording::VideoSizeAllowed(w, w * 3 / 4)) {
            settings.width = static_cast<uint16_t>(w);
            settings.height = static_cast<uint16_t>(w * 3 / 4);
        }
    }
    recorder_ = std::make_unique<recording::VideoRecorder>();
    if (!recorder_->Open(path, settings, "recording")) {
        recorder_.reset();
        return;
    }
    recordingPath_ = path;
    fprintf(stderr, "intro: recording to %s (Ctrl+Alt+F5 ends it)\n", path.c_str());
    ShowTitle();
}

void WindowHost::Record(const pc::Machine& machine) {
    if (recorder_ != nullptr) recorder_->PassTime(machine, NowNs());
}

bool WindowHost::Handle(pc::Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
                surface_ = nullptr;  // SDL gives the window new pixels
            }
            pacer_.Invalidate();
            redrawPaused_ = true;
            return true;
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            const bool alt = (key.mod & KMOD_ALT) != 0;
            const bool ctrl = (key.mod & KMOD_CTRL) != 0;
            const bool first = event.key.repeat == 0;
            if (alt && !ctrl && key.scancode == SDL_SCANCODE_PAUSE) {
                if (first) TogglePause(machine);
                return true;
            }
            if (ctrl && !alt && key.scancode == SDL_SCANCODE_F11) {
                if (first) ToggleAppearance();
                return true;
            }
            if ((alt && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER)) ||
                key.scancode == SDL_SCANCODE_F11) {
                if (first) ToggleFullscreen();
                return true;
            }
            if (ctrl && alt && key.scancode == SDL_SCANCODE_F5) {
                if (first) ToggleRecording(machine);
                return true;
            }
            if (ctrl && key.scancode == SDL_SCANCODE_F5) {
                if (first) SaveScreenshot(machine);
                return true;
            }
            if (paused_) {
                // Held for the PC until it goes on; more than a BIOS
                // buffer's worth are dropped, as the BIOS would.
                if (heldCount_ < kMaxHeldKeys) held_[heldCount_++] = HeldKey{key.scancode, key.mod};
                return true;
            }
            // Ctrl-Break or the key's word; a full buffer drops it, as the BIOS does.
            pc::PressKey(machine, PcKeyOf(key.scancode), ShiftStateOf(key.mod));
            return true;
        }
        default: return true;
    }
}

bool WindowHost::HandlePending(pc::Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!Handle(machine, event)) return false;
    }
    return true;
}

bool WindowHost::WaitUntil(pc::Machine& machine, uint64_t wakeNs) {
    SDL_Event event;
    bool got;
    if (wakeNs == UINT64_MAX) {
        got = SDL_WaitEvent(&event) != 0;
    } else {
        const uint64_t now = NowNs();
        const uint64_t waitNs = wakeNs > now ? wakeNs - now : 0;
        if (waitNs >= pc::kNsPerMs) {
            // Whole milliseconds in the event wait; the rest is slept off
            // on the next round.
            got = SDL_WaitEventTimeout(&event, static_cast<int>(waitNs / pc::kNsPerMs)) != 0;
        } else {
            // Less than the event wait's 1 ms granularity: sleep it off.
            const timespec pause{0, static_cast<long>(waitNs)};
            nanosleep(&pause, nullptr);
            got = SDL_PollEvent(&event) != 0;
        }
    }
    return !got || Handle(machine, event);
}

bool WindowHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) {
    for (;;) {
        if (!HandlePending(machine) || !WaitWhilePaused(machine)) return false;
        Record(machine);
        // At the deadline the program goes first: at a display wait's end
        // (a refresh) it writes the DAC, and the frame due at that refresh,
        // drawn as the next wait begins, shows the write.
        if (NowNs() >= deadlineNs) return true;
        PresentIfDue(machine, deadlineNs);
        const uint64_t now = NowNs();
        if (now >= deadlineNs) return true;
        if (!WaitUntil(machine, pacer_.WakeAt(display::LookAt(machine, now), now, deadlineNs))) return false;
    }
}

bool WindowHost::AwaitKey(pc::Machine& machine) {
    for (;;) {
        if (!HandlePending(machine) || !WaitWhilePaused(machine)) return false;
        Record(machine);
        if (pc::KeyOrBreakPending(machine)) {
            return true;
        }
        PresentIfDue(machine, UINT64_MAX);
        // Nothing to draw and nothing that blinks: sleep until an event.
        const uint64_t now = NowNs();
        if (!WaitUntil(machine, pacer_.WakeAt(display::LookAt(machine, now), now, UINT64_MAX))) return false;
    }
}

}  // namespace window
