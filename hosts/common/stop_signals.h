// The stop signals, SIGINT, SIGTERM and SIGHUP: the one rule all three
// programs follow for them. Each asks the run to end through the program's
// normal way out, with exit code 255, so results are abandoned and the
// screen or terminal given back as on any other ending.
//
// - A stop signal ignored when the program starts stays ignored: nohup's
//   SIGHUP, the SIGINT of a job a shell started in the background.
// - Otherwise it is caught without SA_RESTART, so a blocking open, read,
//   write or sleep returns EINTR and the code around it can look at
//   Received(); while the handler runs the other two are held back.
// - Release() puts back the handlers that were in place before Catch, when
//   the host that caught them closes.
//
// A program catches them once, before its run (Catch again after Release is
// allowed: a second run in one process starts with nothing received).
#pragma once

#include <signal.h>

namespace stop {

// Which of the three Catch takes.
enum Signals : unsigned {
    kInterrupt = 1u << 0,  // SIGINT
    kTerminate = 1u << 1,  // SIGTERM
    kHangUp = 1u << 2,     // SIGHUP
    kAll = kInterrupt | kTerminate | kHangUp,
};

// Called from the signal handler after the signal has been recorded, so it
// must be async-signal-safe (a write to a self-pipe, raise, tcsetattr).
using Action = void (*)(int signal);

// Catches the stop signals in `which` that were not ignored at start. Each
// one that arrives is recorded (Received, Count), then `then`, if not null,
// is called with it.
void Catch(Action then = nullptr, unsigned which = kAll);

// Puts back, for every signal Catch took, the handler in place before it.
void Release();

// The first stop signal caught since Catch; 0 while none has been.
int Received();

// How many stop signals have been caught since Catch: a second one may ask
// for a harder stop (a write stuck on a terminal that stopped reading).
int Count();

// Received() as a flag that code waiting in a system call can poll (the
// result files' writes, the capture host's clock): non-zero once stopped.
const volatile sig_atomic_t* Flag();

}  // namespace stop
