// The binding between the platform services and the machine they act on.
// Internal to the emulated backend.
#pragma once

#include <setjmp.h>
#include <stdint.h>

#include "emulated/host.h"
#include "emulated/machine.h"
#include "emulated/trace.h"

namespace pc::session {

struct Session {
    Machine* machine;
    Host* host;
    Tracer* tracer;     // may be null
    jmp_buf* finish;    // set while RunProgram runs the program
    RunEnd end;
};

// The bound session; a service called with none bound is a programming
// error and aborts with a message.
Session& Current();

// Starts a trace line stamped with the host's clock; false when not tracing.
bool TraceBegin(Session& s, const char* event);

// Ends the program run: back to RunProgram, which returns `end` and the
// machine's exit code. Only the platform's own frames lie in between.
[[noreturn]] void Finish(Session& s, RunEnd end, uint8_t exitCode);

// The host let the run go (window closed, signal, no more keys): ends it
// with exit code 255.
[[noreturn]] void Abandon(Session& s);

// Waits on the host until `deadlineNs`, abandoning the run if it says so.
void RunUntil(Session& s, uint64_t deadlineNs);

}  // namespace pc::session
