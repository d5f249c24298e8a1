// Test support: a scripted DOS and keyboard BIOS under the portable runtime,
// so its streams and key waits run on the host with DOS's own failures
// (failed opens, short writes, failed closes) and any order of keys and
// Ctrl-Break. Each test owns a FakeDos and binds it for its lifetime.
#pragma once

#include <setjmp.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/runtime/runtime_state.h"

namespace fake {

struct FakeDos {
    runtime::RuntimeState state{};

    // What the handle calls do.
    uint16_t openError = 0;
    uint16_t writeError = 0;
    uint16_t closeError = 0;
    uint16_t writeLimit = 0xFFFF;  // most bytes one write takes (fewer: disk full)
    bool characterDevice = true;
    uint16_t nextHandle = 5;

    // The keyboard: words in the BIOS buffer, and when Ctrl-Break is pressed
    // (1-based: before that wait begins, or during that blocking read; 0 never).
    std::deque<uint16_t> keys;
    int breakBeforeWait = 0;
    int breakDuringRead = 0;
    int waitsToMake = 0;  // for programs that just wait

    // What happened.
    std::vector<std::string> calls;  // "open OUT.TXT w 5", "write 5 hello", "close 5", ...
    std::string standardOutput;
    std::string echo;
    std::vector<uint8_t> returned;  // characters the waits gave out
    int waits = 0;
    int reads = 0;
    bool breakFlag = false;
    int exitCode = -1;  // -1: the program returned without EndProgram
    jmp_buf* end = nullptr;
};

// Binds `dos` to the runtime for the scope's lifetime.
class Bind {
public:
    explicit Bind(FakeDos& dos);
    ~Bind();
    Bind(const Bind&) = delete;
    Bind& operator=(const Bind&) = delete;
};

FakeDos& Bound();

// Runs `program` until it calls EndProgram; returns the exit code, or -1
// if it returned.
int RunToEnd(FakeDos& dos, void (*program)());

}  // namespace fake
