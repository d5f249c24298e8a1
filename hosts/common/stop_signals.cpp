// The stop signals' handler and the handlers it replaced.
#include "hosts/common/stop_signals.h"

#include <errno.h>

namespace stop {
namespace {

// Index i means the same signal in all four arrays: its number, its bit, its saved handler and
// whether it is caught. Catch fills the last two, and Release restores from them.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr unsigned kBits[] = {kInterrupt, kTerminate, kHangUp};
constexpr int kCount = 3;

// Process-wide, as signal dispositions are.
volatile sig_atomic_t received = 0;
volatile sig_atomic_t count = 0;
Action action = nullptr;
struct sigaction before[kCount];
bool caught[kCount] = {};

void OnStopSignal(int signal) {
    // The interrupted code may be about to read errno, which the action's system calls could
    // change.
    const int saved = errno;
    if (received == 0) received = signal;
    count = count + 1;
    if (action != nullptr) action(signal);
    errno = saved;
}

}  // namespace

void Catch(Action then, unsigned which) {
    // Without this, a second Catch would save OnStopSignal itself as the handler to put back.
    Release();
    received = 0;
    count = 0;
    action = then;
    struct sigaction handler {};
    handler.sa_handler = OnStopSignal;
    sigemptyset(&handler.sa_mask);
    for (const int s : kSignals) sigaddset(&handler.sa_mask, s);
    handler.sa_flags = 0;  // no SA_RESTART
    for (int i = 0; i < kCount; ++i) {
        if ((which & kBits[i]) == 0) continue;
        // This call only asks: the old handler must be saved before the new one replaces it.
        if (sigaction(kSignals[i], nullptr, &before[i]) != 0 || before[i].sa_handler == SIG_IGN) continue;
        caught[i] = sigaction(kSignals[i], &handler, nullptr) == 0;
    }
}

void Release() {
    for (int i = 0; i < kCount; ++i) {
        if (caught[i]) sigaction(kSignals[i], &before[i], nullptr);
        caught[i] = false;
    }
}

int Received() { return received; }

int Count() { return count; }

const volatile sig_atomic_t* Flag() { return &received; }

}  // namespace stop
