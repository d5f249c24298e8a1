// The binding between the platform services and the machine they act on.
// Internal to the emulated backend.
#pragma once

#include <setjmp.h>
#include <stdint.h>

#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"
#include "platform/runtime/pause_schedule.h"

namespace pc::session {

struct Session {
    Machine* machine;
    Host* host;
    Tracer* tracer;   // may be null
    jmp_buf* finish;  // set while RunProgram runs the program
    RunEnd end;
    // The program's own schedule of pauses: when the last one was due to
    // end, and the key waits begun by then.
    uint64_t pauseDueNs;
    uint32_t pauseKeyWaits;
    bool pauseScheduled;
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

// A pause that runs on the program's clock: it ends `milliseconds` after the
// previous pause was due to end, so that time the host takes between two
// pauses (drawing a frame, a slow terminal, writing a recording) is made up
// by the pauses that follow instead of adding to the run. A key wait in
// between, the first pause, or falling more than kMaxPauseLagNs behind
// (a stalled or suspended host) starts a new schedule from now.
void Pause(Session& s, uint16_t milliseconds);
constexpr uint64_t kMaxPauseLagNs = runtime::kMaxPauseLagMs * kNsPerMs;

}  // namespace pc::session
