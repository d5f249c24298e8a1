// The terminal player's host. Time runs on the real clock; a frame is drawn
// when something visible changed (the machine's generation, the blink
// phase of the characters, the terminal's size), at most once per 70 Hz
// refresh and never taking more than half the time, as one write of only
// the changed cells; during a pause, only when it will be done by the
// pause's end or the screen has fallen 100 ms behind, so that the run keeps
// its pace (the frame pacer's SlowOutput pacing, display/frame_pacer.h).
// The cursor is the terminal's own, blinking by itself.
// Between frames the host sleeps in ppoll on standard input and a
// self-pipe that the signal handlers poke, so a key wait costs no CPU.
//
// The terminal is owned through tty.h, with raw input (no echo, no line
// editing, no signal keys: Ctrl-C arrives as 03h and is taken as the PC's
// Ctrl-Break). SIGINT, SIGTERM and SIGHUP end the run with 255 through the
// normal path.
#include "hosts/terminal/term_host.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "hosts/terminal/tty.h"

namespace term {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr uint16_t kCtrlCWord = 0x2E03;

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

display::Look LookAt(const pc::Machine& machine, uint64_t nowNs) {
    return display::LookAt(machine, nowNs, display::Cursor::Own);
}

}  // namespace

TermHost::~TermHost() { Close(); }

void TermHost::QuerySize() {
    winsize size{};
    if (ioctl(kOut, TIOCGWINSZ, &size) != 0) {
        size = winsize{};
    }
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    shape_ = CellShape{};
    if (size.ws_col != 0 && size.ws_row != 0 && size.ws_xpixel != 0 && size.ws_ypixel != 0) {
        shape_ = CellShape{static_cast<uint32_t>(size.ws_xpixel / size.ws_col),
                           static_cast<uint32_t>(size.ws_ypixel / size.ws_row)};
    }
}

bool TermHost::Open(const pc::Machine& machine) {
    startNs_ = MonotonicNs();
    if (isatty(kIn) == 0 || isatty(kOut) == 0) {
        fputs("intro-term: standard input and output must be a terminal; to record the run without one, use "
              "intro-capture\n",
              stderr);
        return false;
    }
    depth_ = DepthFromColorterm(getenv("COLORTERM"));
    QuerySize();
    if (columns_ < kMinColumns || rows_ < kMinRows) {
        fprintf(stderr,
                "intro-term: the terminal is %ux%u characters; the presentation needs at least %ux%u (its "
                "credits screen is %u columns by %u rows)\n",
                unsigned{columns_}, unsigned{rows_}, unsigned{kMinColumns}, unsigned{kMinRows}, unsigned{kMinColumns},
                unsigned{kMinRows});
        return false;
    }
    if (!tty::Own()) return false;
    // Pauses are 7 and 20 ms: no need for the kernel's 50 us of slack on each.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    open_ = true;
    pacer_.Invalidate();
    return Draw(machine);
}

void TermHost::Close() {
    if (!open_) return;
    open_ = false;
    tty::Release(standardOutput_.data(), standardOutput_.size());
    standardOutput_.clear();
}

uint64_t TermHost::NowNs() { return MonotonicNs() - startNs_; }

void TermHost::StandardOutput(const uint8_t* bytes, uint16_t length) {
    standardOutput_.append(reinterpret_cast<const char*>(bytes), length);
}

bool TermHost::Attend(pc::Machine&) {
    if (tty::EndRequested() || inputClosed_ || outputFailed_) return false;
    if (tty::TakeResized()) {
        QuerySize();
        pacer_.Invalidate();
    }
    if (tty::TakeResumed()) pacer_.Invalidate();
    return true;
}

void TermHost::Deliver(pc::Machine& machine, const uint16_t* words, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) {
        if (words[i] == kCtrlCWord) {
            // The terminal's interrupt key stands in for the PC's Ctrl-Break.
            pc::PressCtrlBreak(machine);
        } else {
            pc::PushKey(machine, words[i]);  // a full buffer drops the key, as the BIOS does
        }
    }
}

bool TermHost::Wait(pc::Machine& machine, uint64_t wakeNs) {
    timespec timeout{};
    timespec* limit = nullptr;
    if (wakeNs != UINT64_MAX) {
        const uint64_t now = NowNs();
        const uint64_t delay = wakeNs > now ? wakeNs - now : 0;
        timeout.tv_sec = static_cast<time_t>(delay / 1000000000ull);
        timeout.tv_nsec = static_cast<long>(delay % 1000000000ull);
        limit = &timeout;
    }
    pollfd fds[2] = {{kIn, POLLIN, 0}, {tty::WakeDescriptor(), POLLIN, 0}};
    const int ready = ppoll(fds, 2, limit, nullptr);
    if (ready < 0 && errno != EINTR) {
        perror("intro-term: waiting for the terminal");
        inputClosed_ = true;
        return false;
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) tty::DrainWake();
    uint16_t words[KeyDecoder::kMaxWords];
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        uint8_t input[256];
        const ssize_t n = read(kIn, input, sizeof input);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            inputClosed_ = true;  // the terminal hung up
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            Deliver(machine, words, decoder_.Feed(input[i], words));
        }
        if (n > 0 && decoder_.Pending()) escapeDeadlineNs_ = NowNs() + kEscapeTimeoutNs;
    }
    if (decoder_.Pending() && NowNs() >= escapeDeadlineNs_) {
        Deliver(machine, words, decoder_.Expire(words));
    }
    return true;
}

bool TermHost::DrawIfDue(const pc::Machine& machine, uint64_t deadlineNs) {
    const uint64_t now = NowNs();
    if (!pacer_.DrawNow(LookAt(machine, now), now, deadlineNs)) return true;
    return Draw(machine);
}

bool TermHost::Draw(const pc::Machine& machine) {
    const uint64_t start = NowNs();
    const display::Look look = LookAt(machine, start);
    ComposeFrame(machine, start, columns_, rows_, shape_, next_);
    bytes_.clear();
    if (pacer_.WholeDue() || shown_.columns != next_.columns || shown_.rows != next_.rows) {
        bytes_ += "\x1b[0m\x1b[2J";
        EncodeChanges(nullptr, next_, bytes_, depth_);
    } else {
        EncodeChanges(&shown_, next_, bytes_, depth_);
    }
    if (!bytes_.empty() && !tty::Write(bytes_.data(), bytes_.size())) {
        outputFailed_ = true;
        return false;
    }
    std::swap(shown_, next_);
    // How long the frame took, writing included, paces the next.
    pacer_.Drawn(look, start, NowNs());
    return true;
}

uint64_t TermHost::NextWake(const pc::Machine& machine, uint64_t nowNs, uint64_t deadlineNs) const {
    uint64_t wake = pacer_.WakeAt(LookAt(machine, nowNs), nowNs, deadlineNs);
    if (decoder_.Pending() && escapeDeadlineNs_ < wake) wake = escapeDeadlineNs_;
    return wake;
}

bool TermHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) {
    for (;;) {
        if (!Attend(machine)) return false;
        // At the deadline the program goes first (a DAC block write due at
        // this refresh), then the frame that shows it.
        uint64_t now = NowNs();
        if (now < deadlineNs && !DrawIfDue(machine, deadlineNs)) return false;
        now = NowNs();
        if (now >= deadlineNs) {
            // Take what was typed meanwhile, without waiting.
            return Wait(machine, now) && Attend(machine);
        }
        if (!Wait(machine, NextWake(machine, now, deadlineNs))) return false;
    }
}

bool TermHost::AwaitKey(pc::Machine& machine) {
    for (;;) {
        if (!Attend(machine)) return false;
        if (pc::KeyOrBreakPending(machine)) return true;
        if (!DrawIfDue(machine, UINT64_MAX)) return false;
        if (!Wait(machine, NextWake(machine, NowNs(), UINT64_MAX))) return false;
    }
}

}  // namespace term
