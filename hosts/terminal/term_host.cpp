// The terminal player's host. Time runs on the real clock; a frame is drawn
// when something visible changed (the machine's generation, the blink
// phase, the terminal's size), at most once per 70 Hz refresh and never
// taking more than half the time, as one write of only the changed cells;
// during a pause, only when it will be done by the pause's end or the
// screen has fallen 100 ms behind, so that the run keeps its pace.
// Between frames the host sleeps in ppoll on standard input and a
// self-pipe that the signal handlers poke, so a key wait costs no CPU.
//
// The terminal is taken over with raw input (no echo, no line editing, no
// signal keys: Ctrl-C arrives as 03h and is taken as the PC's Ctrl-Break),
// the alternate screen, autowrap off and the cursor hidden; it is given
// back by Close, at exit, and from the handlers of the signals that end the
// process. SIGINT, SIGTERM and SIGHUP end the run with 255 through the
// normal path; a second one, or a fatal signal, gives the terminal back at
// once and dies of the signal.
#include "hosts/terminal/term_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "display/render.h"

namespace term {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;
constexpr uint64_t kRefreshNs = pc::kRefreshNumerator / pc::kRefreshRate;
// While the program pauses, a frame that would not be done by the pause's
// end waits, so that a slow terminal does not slow the presentation down;
// but the screen is never left more than this far behind.
constexpr uint64_t kMaxStaleNs = 100000000;
constexpr uint16_t kCtrlCWord = 0x2E03;

// Alternate screen (saving the cursor), no autowrap (a cell in the last
// column must not scroll the screen), no cursor, blank.
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// End any synchronized update a frame was cut off in, default colours and
// cursor shape, autowrap, cursor, the normal screen with its cursor back.
constexpr char kGiveBack[] = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

// What the signal handlers need, so process-wide: there is one terminal.
struct Terminal {
    termios saved;
    termios raw;
    volatile sig_atomic_t taken;
};
Terminal terminal;
volatile sig_atomic_t endSignal = 0;  // SIGINT, SIGTERM or SIGHUP asked the run to end
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;    // continued after a stop: raw mode was given up meanwhile
int wakePipe[2] = {-1, -1};
bool exitHookInstalled = false;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS, SIGXCPU, SIGXFSZ};

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// write() until done; async-signal-safe.
bool WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Both async-signal-safe: only write() and tcsetattr().
void GiveBack() {
    if (terminal.taken == 0) return;
    terminal.taken = 0;
    WriteAll(kOut, kGiveBack, sizeof kGiveBack - 1);
    tcsetattr(kIn, TCSANOW, &terminal.saved);
}

void TakeOver() {
    terminal.taken = 1;
    tcsetattr(kIn, TCSANOW, &terminal.raw);
    WriteAll(kOut, kTakeOver, sizeof kTakeOver - 1);
}

void Poke() {
    const char byte = 0;
    if (write(wakePipe[1], &byte, 1) < 0) {
        // Full: the host is due to wake anyway.
    }
}

void DieOf(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);  // delivered as the handler returns
}

void OnEndSignal(int signal) {
    const int saved = errno;
    if (endSignal != 0) {
        // The first one did not end the run (a write may be stuck on a
        // terminal that stopped reading): give the terminal back now.
        GiveBack();
        DieOf(signal);
    } else {
        endSignal = signal;
        Poke();
    }
    errno = saved;
}

void OnFatalSignal(int signal) {
    GiveBack();
    DieOf(signal);
}

void OnResize(int) {
    const int saved = errno;
    resized = 1;
    Poke();
    errno = saved;
}

// A stop from outside (Ctrl-Z itself is just a key in raw mode): the shell
// gets its terminal back while we are stopped, and we take it again after.
void OnStop(int) {
    const int saved = errno;
    const bool had = terminal.taken != 0;
    GiveBack();
    raise(SIGSTOP);
    if (had) {
        TakeOver();
        resumed = 1;
        Poke();
    }
    errno = saved;
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: ppoll and write return EINTR and look at the flags
    sigaction(signal, &action, nullptr);
}

void Unhandle(int signal) {
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void GiveBackAtExit() { GiveBack(); }

uint64_t BlinkPhase(uint64_t nowNs) { return display::BlinkPhase(nowNs, display::kAttributeBlinkFrames); }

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
    if (tcgetattr(kIn, &terminal.saved) != 0 || pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        perror("intro-term: cannot set up the terminal");
        return false;
    }
    termios raw = terminal.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal.raw = raw;

    endSignal = 0;
    resized = 0;
    resumed = 0;
    for (int s : kEndSignals) Handle(s, OnEndSignal);
    for (int s : kFatalSignals) Handle(s, OnFatalSignal);
    Handle(SIGWINCH, OnResize);
    Handle(SIGTSTP, OnStop);
    if (!exitHookInstalled) {
        atexit(GiveBackAtExit);
        exitHookInstalled = true;
    }
    // Pauses are 7 and 20 ms: no need for the kernel's 50 us of slack on each.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    TakeOver();
    open_ = true;
    mustClear_ = true;
    return Draw(machine);
}

void TermHost::Close() {
    if (!open_) return;
    open_ = false;
    GiveBack();
    for (int s : kEndSignals) Unhandle(s);
    for (int s : kFatalSignals) Unhandle(s);
    Unhandle(SIGWINCH);
    Unhandle(SIGTSTP);
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    if (!standardOutput_.empty()) {
        fwrite(standardOutput_.data(), 1, standardOutput_.size(), stdout);
        fflush(stdout);
        standardOutput_.clear();
    }
}

uint64_t TermHost::NowNs() { return MonotonicNs() - startNs_; }

void TermHost::StandardOutput(const uint8_t* bytes, uint16_t length) {
    standardOutput_.append(reinterpret_cast<const char*>(bytes), length);
}

bool TermHost::Attend(pc::Machine&) {
    if (endSignal != 0 || inputClosed_ || outputFailed_) return false;
    if (resized != 0) {
        resized = 0;
        QuerySize();
        mustClear_ = true;
    }
    if (resumed != 0) {
        resumed = 0;
        mustClear_ = true;
    }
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
    pollfd fds[2] = {{kIn, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    const int ready = ppoll(fds, 2, limit, nullptr);
    if (ready < 0 && errno != EINTR) {
        perror("intro-term: waiting for the terminal");
        inputClosed_ = true;
        return false;
    }
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        char drain[64];
        while (read(wakePipe[0], drain, sizeof drain) > 0) {
        }
    }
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

bool TermHost::Dirty(const pc::Machine& machine, uint64_t nowNs) const {
    return mustClear_ || machine.generation != shownGeneration_ ||
           (shown_.blinks && BlinkPhase(nowNs) != shownBlinkPhase_);
}

uint64_t TermHost::DrawDueAt(const pc::Machine& machine, uint64_t nowNs, uint64_t deadlineNs) const {
    if (!Dirty(machine, nowNs)) return UINT64_MAX;
    uint64_t at = nextDrawNs_;
    const uint64_t start = at > nowNs ? at : nowNs;
    if (deadlineNs != UINT64_MAX && start + lastDrawTookNs_ > deadlineNs) {
        const uint64_t stale = shownAtNs_ + kMaxStaleNs;
        if (stale > at) at = stale;
    }
    return at;
}

bool TermHost::DrawIfDue(const pc::Machine& machine, uint64_t deadlineNs) {
    const uint64_t now = NowNs();
    if (now < DrawDueAt(machine, now, deadlineNs)) return true;
    return Draw(machine);
}

bool TermHost::Draw(const pc::Machine& machine) {
    const uint64_t start = NowNs();
    ComposeFrame(machine, start, columns_, rows_, shape_, next_);
    bytes_.clear();
    if (mustClear_ || shown_.columns != next_.columns || shown_.rows != next_.rows) {
        bytes_ += "\x1b[0m\x1b[2J";
        EncodeChanges(nullptr, next_, bytes_, depth_);
    } else {
        EncodeChanges(&shown_, next_, bytes_, depth_);
    }
    if (!bytes_.empty() && !WriteAll(kOut, bytes_.data(), bytes_.size())) {
        outputFailed_ = true;
        return false;
    }
    std::swap(shown_, next_);
    mustClear_ = false;
    shownGeneration_ = machine.generation;
    shownBlinkPhase_ = BlinkPhase(start);
    // A slow terminal gets at least as long to itself as the frame took, so
    // drawing never takes more than half of the run's time.
    const uint64_t end = NowNs();
    lastDrawTookNs_ = end - start;
    shownAtNs_ = end;
    const uint64_t paced = end + lastDrawTookNs_;
    nextDrawNs_ = start + kRefreshNs > paced ? start + kRefreshNs : paced;
    return true;
}

uint64_t TermHost::NextWake(const pc::Machine& machine, uint64_t nowNs, uint64_t deadlineNs) const {
    uint64_t wake = deadlineNs;
    const uint64_t draw = DrawDueAt(machine, nowNs, deadlineNs);
    if (draw < wake) wake = draw;
    if (shown_.blinks) {
        const uint64_t flip = display::NextBlinkFlipNs(nowNs, display::kAttributeBlinkFrames);
        if (flip < wake) wake = flip;
    }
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
