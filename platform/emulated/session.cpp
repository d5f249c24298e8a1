// RunProgram, the session binding and the one path by which a run ends.
#include "platform/emulated/session.h"

#include <stdio.h>
#include <stdlib.h>

namespace pc {

void Host::KeyWaitBegins(Machine&, uint32_t) {}
void Host::ConsoleBytes(const uint8_t*, uint16_t) {}
void Host::StandardOutput(const uint8_t*, uint16_t) {}

namespace session {
namespace {
thread_local Session* current = nullptr;
}

Session& Current() {
    if (current == nullptr) {
        fputs("platform service called with no machine bound\n", stderr);
        abort();
    }
    return *current;
}

bool TraceBegin(Session& s, const char* event) {
    if (s.tracer == nullptr) {
        return false;
    }
    s.tracer->Begin(s.host->NowNs(), event);
    return true;
}

void Finish(Session& s, RunEnd end, uint8_t exitCode) {
    if (TraceBegin(s, "exit")) {
        s.tracer->Decimal(exitCode);
        s.tracer->End();
    }
    s.machine->exited = 1;
    s.machine->exitCode = exitCode;
    s.end = end;
    if (s.finish == nullptr) {
        fputs("the program ended outside RunProgram\n", stderr);
        abort();
    }
    longjmp(*s.finish, 1);
}

void Abandon(Session& s) { Finish(s, RunEnd::Abandoned, 255); }

void RunUntil(Session& s, uint64_t deadlineNs) {
    if (!s.host->RunUntil(*s.machine, deadlineNs)) {
        Abandon(s);
    }
}

void Pause(Session& s, uint16_t milliseconds) {
    if (milliseconds == 0) {
        return;
    }
    const uint64_t start = runtime::PauseStart(s.pauseScheduled && s.pauseKeyWaits == s.machine->dos.keyWaits,
                                               s.pauseDueNs, s.host->NowNs(), kMaxPauseLagNs);
    s.pauseDueNs = start + milliseconds * kNsPerMs;
    s.pauseKeyWaits = s.machine->dos.keyWaits;
    s.pauseScheduled = true;
    RunUntil(s, s.pauseDueNs);
}

}  // namespace session

ScopedSession::ScopedSession(Machine& machine, Host& host, Tracer* tracer) {
    static thread_local session::Session bound;
    bound = session::Session{&machine, &host, tracer, nullptr, RunEnd::Program, 0, 0, false};
    session::current = &bound;
}

ScopedSession::~ScopedSession() { session::current = nullptr; }

RunResult RunProgram(Machine& machine, Host& host, Tracer* tracer, void (*program)()) {
    // Only trivially destructible objects live between here and the
    // longjmp in Finish: the program's frames and the services' own.
    jmp_buf finish;
    session::Session s{&machine, &host, tracer, &finish, RunEnd::Program, 0, 0, false};
    session::Session* const outer = session::current;
    session::current = &s;
    machine.exited = 0;
    if (setjmp(finish) == 0) {
        // Start-up of the DOS runtime: a graphics mode gives way to 80x25
        // text before the program runs.
        if (machine.mode != VideoMode::Text80) {
            SetMode(machine, VideoMode::Text80);
        }
        program();
        // Falling off the end of the program is a normal end with code 0.
        session::Finish(s, RunEnd::Program, 0);
    }
    session::current = outer;
    if (tracer != nullptr) {
        tracer->Flush();
    }
    return RunResult{s.end, machine.exitCode};
}

}  // namespace pc
