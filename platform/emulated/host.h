// How the emulated PC meets the program that shows it. A host owns the clock
// and the input: the headless recorder runs a simulated clock, the window
// and the terminal player the real one. The platform calls a host only when
// the program lets time pass (pauses, key waits, display waits), so a host
// that draws the machine does it from inside these calls and always sees a
// consistent machine.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace pc {

class Tracer;

class Host {
public:
    // Time since power-on, in ns.
    virtual uint64_t NowNs() = 0;

    // Let time run until `deadlineNs`, delivering input that arrives
    // meanwhile into the machine. Returns false when the run must be
    // abandoned (window closed, a signal): the program then ends with 255.
    virtual bool RunUntil(Machine& machine, uint64_t deadlineNs) = 0;

    // Block until the keyboard buffer holds a key or Ctrl-Break is pending.
    // Returns false as RunUntil does, or when no key can ever come.
    virtual bool AwaitKey(Machine& machine) = 0;

    // Observers; the defaults ignore them.
    virtual void KeyWaitBegins(Machine& machine, uint32_t ordinal);  // 1, 2, ...
    virtual void ConsoleBytes(const uint8_t* bytes, uint16_t length);
    virtual void StandardOutput(const uint8_t* bytes, uint16_t length);

protected:
    ~Host() = default;
};

enum class RunEnd : uint8_t {
    Program,    // EndProgram was called
    Abandoned,  // the host gave up (closed window, signal, no more keys)
};

struct RunResult {
    RunEnd end;
    uint8_t exitCode;
};

// Runs `program` on `machine` until it calls EndProgram or the host abandons
// it. While it runs, the platform services act on this machine and host, and
// log to `tracer` when one is given. Not reentrant.
RunResult RunProgram(Machine& machine, Host& host, Tracer* tracer, void (*program)());

// For tests that call single platform services: binds a machine and host for
// the scope's lifetime. A service that ends the program (EndProgram) must
// only be called through RunProgram.
class ScopedSession {
public:
    ScopedSession(Machine& machine, Host& host, Tracer* tracer = nullptr);
    ~ScopedSession();
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;
};

}  // namespace pc
