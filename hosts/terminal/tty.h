// The terminal the player owns while the run lasts: raw input, the
// alternate screen, autowrap off and the cursor hidden, given back on every
// way out (Release, exit, the signals that end the process, a stop from
// outside); and the signals that concern it, turned into flags and a poke
// on a self-pipe that the host sleeps on beside standard input.
//
// SIGINT, SIGTERM and SIGHUP ask the run to end, by the programs' one rule
// for them (hosts/common/stop_signals.h); a second one, or a fatal signal,
// gives the terminal back at once and dies of the signal. On release every
// handler in place before is put back.
#pragma once

#include <stddef.h>

namespace term::tty {

// Takes over the terminal on standard input and output and installs the
// handlers. False, with one line on stderr and the terminal untouched, when
// it cannot be set up.
bool Own();

// Gives the terminal back as it was, then shows `epilogue` on it (what the
// program wrote to standard output), and puts the signals back. A terminal
// that does not read is waited for a quarter of a second at most. Safe to
// call more than once.
void Release(const char* epilogue = nullptr, size_t length = 0);

// Also sends `bytes` (a static string) first whenever the terminal is given
// back: what undoes the images the player showed.
void GiveBackFirst(const char* bytes);

// Writes all of `bytes` to the terminal, waiting while it is slow to read;
// false when it cannot be written or a signal asks the run to end first.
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
