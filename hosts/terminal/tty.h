// The terminal the player owns while the run lasts: raw input, the
// alternate screen, autowrap off and the cursor hidden, given back on every
// way out (Release, exit, the signals that end the process, a stop from
// outside); and the signals that concern it, turned into flags and a poke
// on a self-pipe that the host sleeps on beside standard input.
//
// SIGINT, SIGTERM and SIGHUP ask the run to end; a second one, or a fatal
// signal, gives the terminal back at once and dies of the signal.
#pragma once

#include <stddef.h>

namespace term::tty {

// Takes over the terminal on standard input and output and installs the
// handlers. False, with one line on stderr and the terminal untouched, when
// it cannot be set up.
bool Own();

// Gives the terminal back as it was and puts the signals back. Safe to call
// more than once.
void Release();

// Writes all of `bytes` to the terminal; false when it cannot be written.
bool Write(const char* bytes, size_t length);

// A signal asked the run to end.
bool EndRequested();
// The terminal was resized, or taken again after a stop (its content is
// then unknown), since the last call.
bool TakeResized();
bool TakeResumed();

// The descriptor that becomes readable when a signal arrived; Drain
// empties it.
int WakeDescriptor();
void DrainWake();

}  // namespace term::tty
