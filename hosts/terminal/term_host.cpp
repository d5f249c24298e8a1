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

#include <string.h>

#include <memory>
#include <utility>

#include "hosts/terminal/tty.h"

namespace term {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr uint16_t kCtrlCWord = 0x2E03;
// How long the terminal is given to answer the queries: a round trip over
// a slow link, and no longer than a person notices.
constexpr uint64_t kQueryTimeoutNs = 300000000;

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

void TermHost::ChooseMode(const Settings& settings) {
    bool ask = false;
    mode_ = DetectMode(environ, ask);
    if (settings.graphicsGiven) {
        ask = false;
    } else if (ask) {
        // Ask, and wait a little for the answers: the device attributes'
        // answer comes last and ends the wait at once; a terminal that
        // answers nothing costs kQueryTimeoutNs. What else was typed
        // meanwhile is lost, as keys typed before a program starts are.
        std::string answers;
        if (tty::Write(kQueries, strlen(kQueries))) {
            const uint64_t until = NowNs() + kQueryTimeoutNs;
            for (uint64_t now = NowNs(); now < until && !ReadAnswers(answers.data(), answers.size()).complete;
                 now = NowNs()) {
                const uint64_t left = until - now;
                const timespec timeout{static_cast<time_t>(left / 1000000000ull),
                                       static_cast<long>(left % 1000000000ull)};
                pollfd in{kIn, POLLIN, 0};
                if (ppoll(&in, 1, &timeout, nullptr) <= 0) continue;
                char buffer[256];
                const ssize_t n = read(kIn, buffer, sizeof buffer);
                if (n <= 0) break;
                answers.append(buffer, static_cast<size_t>(n));
            }
        }
        mode_ = ApplyAnswers(mode_, ReadAnswers(answers.data(), answers.size()));
        // A report still coming when the wait ended is read to its end as
        // it arrives, by the key decoder, and typed as nothing.
        uint16_t words[KeyDecoder::kMaxWords];
        for (const char byte : answers) decoder_.Feed(static_cast<uint8_t>(byte), words);
        if (decoder_.Pending()) escapeDeadlineNs_ = NowNs() + decoder_.TimeoutNs();
    }
    if (settings.graphicsGiven) mode_.graphics = settings.graphics;
    if (settings.depthGiven) mode_.depth = settings.depth;
    pixels_ = settings.pixels;
    if (mode_.graphics == Graphics::Kitty) tty::GiveBackFirst(kKittyDelete);
}

bool TermHost::ShowsImage(const pc::Machine& machine) const {
    return mode_.graphics != Graphics::Symbols && columns_ >= kMinColumns && rows_ >= kMinRows &&
           (machine.mode == pc::VideoMode::Graphics320 || pixels_);
}

bool TermHost::Open(const pc::Machine& machine, const Settings& settings) {
    startNs_ = MonotonicNs();
    if (isatty(kIn) == 0 || isatty(kOut) == 0) {
        fputs(
            "intro-term: standard input and output must be a terminal; to record the run without one, use "
            "intro-capture\n",
            stderr);
        return false;
    }
    QuerySize();
    if (columns_ < kMinColumns || rows_ < kMinRows) {
        // The size, and how to get one that large: a terminal started at
        // it, or this one resized (xterm's window operations, which resize
        // uses, are off by default, so that often cannot be done).
        const unsigned columns = kMinColumns, rows = kMinRows;
        fprintf(stderr,
                "intro-term: the terminal is %ux%u characters; the presentation needs %ux%u\n"
                "(or more: its credits screen is %u columns by %u rows). A terminal that large:\n"
                "  xterm -geometry %ux%u -e intro-term    starts one\n"
                "  resize -s %u %u                        resizes this one, where it allows it\n",
                unsigned{columns_}, unsigned{rows_}, columns, rows, columns, rows, columns, rows, rows, columns);
        const char* tmux = getenv("TMUX");
        if (tmux != nullptr && tmux[0] != 0) {
            // tmux's status line takes a row of the terminal it runs in.
            fprintf(stderr,
                    "In tmux its status line takes a row: the terminal around it needs %ux%u\n"
                    "(xterm -geometry %ux%u -e tmux), or turn it off with: tmux set status off\n",
                    columns, rows + 1, columns, rows + 1);
        }
        return false;
    }
    if (!tty::Own()) return false;
    ChooseMode(settings);
    // Pauses are 7 and 20 ms: no need for the kernel's 50 us of slack on each.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    open_ = true;
    pacer_.Invalidate();
    // A stop signal that cut the first frame short ends the run the way
    // it ends any other: the run sees it at once and gives 255.
    return Draw(machine) || tty::EndRequested();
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
        if (n > 0 && decoder_.Pending()) escapeDeadlineNs_ = NowNs() + decoder_.TimeoutNs();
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

void TermHost::EncodeImage(const pc::Machine& machine, uint64_t nowNs) {
    if (!image_) image_ = std::make_unique<display::Image>();
    display::RenderScreen(machine, nowNs, *image_);
    const size_t size = size_t{image_->width} * image_->height * 3;
    const Area area = PictureArea(columns_, rows_, shape_);
    const bool whole = pacer_.WholeDue() || !imageShown_;
    const bool same = !whole && sentImage_.size() == size && memcmp(sentImage_.data(), image_->rgb, size) == 0 &&
                      sentArea_.column == area.column && sentArea_.row == area.row &&
                      sentArea_.columns == area.columns && sentArea_.rows == area.rows;
    if (same) return;
    // The terminal's cursor is not the PC's: the image draws that.
    if (whole) bytes_ += "\x1b[0m\x1b[2J\x1b[?25l";
    if (mode_.graphics == Graphics::Kitty) {
        EncodeKitty(image_->rgb, image_->width, image_->height, area, bytes_);
    } else if (mode_.graphics == Graphics::Sixel) {
        EncodeSixel(image_->rgb, image_->width, image_->height, area, shape_, scaled_, bytes_);
    } else {
        EncodeIterm(image_->rgb, image_->width, image_->height, area, bytes_);
    }
    sentImage_.assign(image_->rgb, image_->rgb + size);
    sentArea_ = area;
}

bool TermHost::Draw(const pc::Machine& machine) {
    const uint64_t start = NowNs();
    const display::Look look = LookAt(machine, start);
    bytes_.clear();
    const bool image = ShowsImage(machine);
    if (image) {
        EncodeImage(machine, start);
    } else {
        const bool whole = pacer_.WholeDue() || imageShown_;
        // Back from an image to cells: the image goes, and every cell is drawn anew.
        if (imageShown_ && mode_.graphics == Graphics::Kitty) bytes_ += kKittyDelete;
        ComposeFrame(machine, start, columns_, rows_, shape_, mode_.depth, symbols_, next_);
        if (whole || shown_.columns != next_.columns || shown_.rows != next_.rows || shown_.column != next_.column ||
            shown_.row != next_.row) {
            bytes_ += "\x1b[0m\x1b[2J";
            EncodeChanges(nullptr, next_, bytes_, mode_.depth);
        } else {
            EncodeChanges(&shown_, next_, bytes_, mode_.depth);
        }
    }
    if (!bytes_.empty() && !tty::Write(bytes_.data(), bytes_.size())) {
        outputFailed_ = true;
        return false;
    }
    imageShown_ = image;
    if (!image) std::swap(shown_, next_);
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
