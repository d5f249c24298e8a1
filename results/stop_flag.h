// The one flag a stop signal sets that every result's blocking open and
// write looks at: a pipe nobody reads cannot hold a program that was told
// to end, and a failure the signal caused is not reported as the file's.
#pragma once

#include <signal.h>

namespace results {

// Blocking opens and writes (a pipe nobody reads) give up, silently, once
// `*flag` is non-zero after a signal interrupted them.
void StopOutputsWhen(const volatile sig_atomic_t* flag);

// Whether that flag is set: a failure now is the signal's, not to be said.
bool OutputsStopped();

}  // namespace results
