// The end of --help and --version: their text pushed out of standard
// output's buffer while a failure to take it can still be said.
#pragma once

namespace results {

// Flushes standard output. False, said on one line as
// "PROGRAM: write error: REASON", when it could not take the text (a full
// device, a closed descriptor), as GNU programs report it.
bool FlushStandardOutput();

}  // namespace results
