// The terminal's ownership and its signals. What the handlers touch is
// process-wide (there is one terminal) and they use only async-signal-safe
// calls: write(), poll(), clock_gettime(), tcflush(), tcsetattr(),
// fcntl(), sigaction() and raise().
//
// The terminal is written through a descriptor of its own in non-blocking
// mode, so that a terminal that stops reading (a stalled SSH session, a
// suspended terminal) never holds the process in write(): a frame waits in
// poll(), which a signal ends, and giving the terminal back waits only
// kGiveBackNs for it to take the bytes.
#include "hosts/terminal/tty.h"

#include "hosts/common/stop_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace term::tty {

namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// Alternate screen (saving the cursor), no autowrap (a cell in the last
// column must not scroll the screen), no cursor, blank.
constexpr char kTakeOver[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
// End any synchronized update a frame was cut off in, default colours and
// cursor shape, autowrap, cursor, the normal screen with its cursor back.
constexpr char kGiveBack[] = "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";

// How long giving the terminal back waits for a terminal that does not
// read, so that a signal ends the process within a second.
constexpr int64_t kGiveBackNs = 250000000;
// CAN: ends an escape sequence that a frame was cut off in.
constexpr char kCancel[] = "\x18";

struct Terminal {
    termios saved;
    termios raw;
    volatile sig_atomic_t taken;
    int out;                       // the terminal's output, non-blocking
    int sharedFlags;               // standard output's own flags when `out` shares them, else -1
    volatile sig_atomic_t cutOff;  // a write stopped partway: the terminal holds half a sequence
};
Terminal terminal = {{}, {}, 0, STDOUT_FILENO, -1, 0};
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;  // continued after a stop: raw mode was given up meanwhile
int wakePipe[2] = {-1, -1};
bool owned = false;
const char* volatile giveBackFirst = nullptr;
bool exitHookInstalled = false;

// Besides the stop signals: those that end the process by their default
// action, a resize and a stop from outside. Their handlers before are put
// back on release, as the stop signals' are.
constexpr int kOwnSignals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS,   SIGFPE,
                               SIGSEGV, SIGSYS, SIGXCPU, SIGXFSZ, SIGWINCH, SIGTSTP};
constexpr int kOwnCount = sizeof kOwnSignals / sizeof kOwnSignals[0];
struct sigaction ownBefore[kOwnCount];

int64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Writes until done, waiting in poll() while the terminal's buffer is full;
// false on an error, at `deadlineNs` (negative: none), or when a signal
// asks the run to end. Async-signal-safe.
bool WriteAll(const char* bytes, size_t length, int64_t deadlineNs) {
    bool watchWake = wakePipe[0] >= 0;
    while (length > 0) {
        const ssize_t n = write(terminal.out, bytes, length);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
        if (deadlineNs < 0 && stop::Received() != 0) break;
        // Unbounded, it still looks at the flag every 100 ms: a signal
        // that lands between the look and poll() may find the pipe's poke
        // already taken.
        int timeoutMs = 100;
        if (deadlineNs >= 0) {
            const int64_t left = deadlineNs - MonotonicNs();
            if (left <= 0) break;
            timeoutMs = static_cast<int>(left / 1000000) + 1;
        }
        pollfd fds[2] = {{terminal.out, POLLOUT, 0}, {wakePipe[0], POLLIN, 0}};
        const int ready = poll(fds, watchWake ? 2 : 1, timeoutMs);
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
        // A poke for a resize or a resume is left for the host to wake on.
        if (ready > 0 && watchWake && (fds[1].revents & POLLIN) != 0) watchWake = false;
    }
    if (length == 0) return true;
    terminal.cutOff = 1;
    return false;
}

// Puts the terminal back within kGiveBackNs: when a frame was cut off, what
// is still queued for it is dropped and the sequence it stopped in ended;
// then the modes and the settings.
void GiveBack() {
    if (terminal.taken == 0) return;
    terminal.taken = 0;
    const int64_t deadline = MonotonicNs() + kGiveBackNs;
    if (terminal.cutOff != 0) {
        tcflush(terminal.out, TCOFLUSH);
        WriteAll(kCancel, sizeof kCancel - 1, deadline);
    }
    if (const char* first = giveBackFirst) WriteAll(first, strlen(first), deadline);
    WriteAll(kGiveBack, sizeof kGiveBack - 1, deadline);
    tcsetattr(kIn, TCSANOW, &terminal.saved);
    if (terminal.sharedFlags >= 0) fcntl(kOut, F_SETFL, terminal.sharedFlags);
}

void TakeOver() {
    terminal.taken = 1;
    terminal.cutOff = 0;
    if (terminal.sharedFlags >= 0) fcntl(kOut, F_SETFL, terminal.sharedFlags | O_NONBLOCK);
    tcsetattr(kIn, TCSANOW, &terminal.raw);
    WriteAll(kTakeOver, sizeof kTakeOver - 1, -1);
}

void Poke() {
    const char byte = 0;
    if (write(wakePipe[1], &byte, 1) < 0) {
        // Full: the host is due to wake anyway.
    }
}

void DieOf(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);  // delivered as the handler returns
}

// After the stop rule has recorded the signal.
void OnStopSignal(int signal) {
    if (stop::Count() > 1) {
        // The first one did not end the run: give the terminal back now.
        GiveBack();
        DieOf(signal);
    } else {
        Poke();
    }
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

void (*HandlerOf(int signal))(int) {
    switch (signal) {
        case SIGWINCH: return OnResize;
        case SIGTSTP: return OnStop;
        default: return OnFatalSignal;
    }
}

void GiveBackAtExit() { GiveBack(); }

}  // namespace

bool Own() {
    if (tcgetattr(kIn, &terminal.saved) != 0 || pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        perror("intro-term: cannot set up the terminal");
        return false;
    }
    // A descriptor of our own, so that non-blocking mode is not shared with
    // the shell and whatever else writes to the terminal; where the
    // terminal cannot be opened again, standard output's own flags are set
    // and put back with the terminal.
    terminal.out = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    terminal.sharedFlags = -1;
    if (terminal.out < 0 || isatty(terminal.out) == 0) {
        if (terminal.out >= 0) close(terminal.out);
        terminal.out = kOut;
        terminal.sharedFlags = fcntl(kOut, F_GETFL);
        if (terminal.sharedFlags < 0) {
            perror("intro-term: cannot set up the terminal");
            close(wakePipe[0]);
            close(wakePipe[1]);
            wakePipe[0] = wakePipe[1] = -1;
            return false;
        }
    }
    termios raw = terminal.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal.raw = raw;

    resized = 0;
    resumed = 0;
    stop::Catch(OnStopSignal);
    for (int i = 0; i < kOwnCount; ++i) {
        struct sigaction action {};
        action.sa_handler = HandlerOf(kOwnSignals[i]);
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: ppoll and write return EINTR and look at the flags
        // One ignored at start stays ignored, as the stop signals do; but
        // a resize must be seen.
        if (sigaction(kOwnSignals[i], nullptr, &ownBefore[i]) != 0) continue;
        if (ownBefore[i].sa_handler == SIG_IGN && kOwnSignals[i] != SIGWINCH) continue;
        sigaction(kOwnSignals[i], &action, nullptr);
    }
    if (!exitHookInstalled) {
        atexit(GiveBackAtExit);
        exitHookInstalled = true;
    }
    TakeOver();
    owned = true;
    return true;
}

void Release(const char* epilogue, size_t length) {
    if (!owned) return;
    owned = false;
    GiveBack();
    if (length > 0) {
        if (terminal.sharedFlags >= 0) fcntl(kOut, F_SETFL, terminal.sharedFlags | O_NONBLOCK);
        WriteAll(epilogue, length, MonotonicNs() + kGiveBackNs);
        if (terminal.sharedFlags >= 0) fcntl(kOut, F_SETFL, terminal.sharedFlags);
    }
    giveBackFirst = nullptr;
    stop::Release();
    for (int i = 0; i < kOwnCount; ++i) sigaction(kOwnSignals[i], &ownBefore[i], nullptr);
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    if (terminal.out != kOut) close(terminal.out);
    terminal.out = kOut;
    terminal.sharedFlags = -1;
}

void GiveBackFirst(const char* bytes) { giveBackFirst = bytes; }

bool Write(const char* bytes, size_t length) { return WriteAll(bytes, length, -1); }

bool EndRequested() { return stop::Received() != 0; }

bool TakeResized() {
    if (resized == 0) return false;
    resized = 0;
    return true;
}

bool TakeResumed() {
    if (resumed == 0) return false;
    resumed = 0;
    return true;
}

int WakeDescriptor() { return wakePipe[0]; }

void DrainWake() {
    char drain[64];
    while (read(wakePipe[0], drain, sizeof drain) > 0) {
    }
}

}  // namespace term::tty
