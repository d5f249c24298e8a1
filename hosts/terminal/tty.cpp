// The terminal's ownership and its signals. What the handlers touch is
// process-wide (there is one terminal) and they use only write(),
// tcsetattr(), sigaction() and raise().
#include "hosts/terminal/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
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
bool owned = false;
bool exitHookInstalled = false;

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS, SIGXCPU, SIGXFSZ};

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

}  // namespace

bool Own() {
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
    TakeOver();
    owned = true;
    return true;
}

void Release() {
    if (!owned) return;
    owned = false;
    GiveBack();
    for (int s : kEndSignals) Unhandle(s);
    for (int s : kFatalSignals) Unhandle(s);
    Unhandle(SIGWINCH);
    Unhandle(SIGTSTP);
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

bool Write(const char* bytes, size_t length) { return WriteAll(kOut, bytes, length); }

bool EndRequested() { return endSignal != 0; }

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
