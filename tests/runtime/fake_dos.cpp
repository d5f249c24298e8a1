// The scripted DOS and keyboard BIOS of fake_dos.h.
#include "fake_dos.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include "platform/runtime/dos_services.h"
#include "platform/termination.h"

namespace fake {
namespace {
// Stands in for DOS, the keyboard BIOS and program exit, with one bound FakeDos behind them: its
// scripted fields decide what the calls return, and its logs and counters record what was asked. A
// Bind must be alive while the runtime runs, since Bound() aborts without one. RunToEnd binds,
// starts the program and gets control back either by a plain return or by EndProgram's longjmp.
FakeDos* bound = nullptr;
}

Bind::Bind(FakeDos& dos) { bound = &dos; }
Bind::~Bind() { bound = nullptr; }

FakeDos& Bound() {
    if (bound == nullptr) abort();
    return *bound;
}

int RunToEnd(FakeDos& dos, void (*program)()) {
    // Only the runtime's frames and the program's lie between here and the
    // longjmp in EndProgram; they hold nothing to destroy.
    jmp_buf end;
    Bind binding(dos);
    dos.end = &end;
    // setjmp gives 0 at first and 1 after EndProgram's longjmp, so the program is not started a
    // second time.
    if (setjmp(end) == 0) {
        program();
    }
    // The jmp_buf dies with this frame; with the pointer cleared, a later EndProgram aborts
    // instead of jumping into it.
    dos.end = nullptr;
    return dos.exitCode;
}

}  // namespace fake

using fake::Bound;

void EndProgram(uint8_t exitCode) {
    fake::FakeDos& dos = Bound();
    dos.exitCode = exitCode;
    if (dos.end == nullptr) abort();
    longjmp(*dos.end, 1);
}

runtime::RuntimeState& runtime::State() { return Bound().state; }

uint16_t runtime::DosOpen(const char* name, StreamMode mode, uint16_t& handle) {
    fake::FakeDos& dos = Bound();
    std::string call = std::string("open ") + name + (mode == StreamMode::Reading ? " r" : " w");
    if (dos.openError != 0) {
        dos.calls.push_back(call + " error " + std::to_string(dos.openError));
        return dos.openError;
    }
    handle = dos.nextHandle++;
    dos.calls.push_back(call + " " + std::to_string(handle));
    return 0;
}

uint16_t runtime::DosWrite(uint16_t handle, const uint8_t* bytes, uint16_t length, uint16_t& written) {
    fake::FakeDos& dos = Bound();
    const std::string text(reinterpret_cast<const char*>(bytes), length);
    // Standard output skips the call log, writeError and writeLimit.
    if (handle == kStandardOutputHandle) {
        dos.standardOutput += text;
        written = length;
        return 0;
    }
    dos.calls.push_back("write " + std::to_string(handle) + " " + text);
    if (dos.writeError != 0) return dos.writeError;
    // With writeLimit 3, "hello" gives written 3 and return 0, though the log holds all five
    // letters.
    written = length < dos.writeLimit ? length : dos.writeLimit;
    return 0;
}

uint16_t runtime::DosClose(uint16_t handle) {
    fake::FakeDos& dos = Bound();
    dos.calls.push_back("close " + std::to_string(handle));
    return dos.closeError;
}

bool runtime::DosIsCharacterDevice(uint16_t) { return Bound().characterDevice; }

uint16_t runtime::ReadKeyWord() {
    fake::FakeDos& dos = Bound();
    ++dos.reads;
    // reads is already counted up here, so breakDuringRead 1 means the first read. A break leaves
    // the queued keys in place.
    if (dos.reads == dos.breakDuringRead) dos.breakFlag = true;
    if (dos.breakFlag) return 0;
    if (dos.keys.empty()) {
        ADD_FAILURE() << "a key read would wait for good";
        // Jumps out of this function, so front() below is not reached with an empty queue.
        EndProgram(254);
    }
    const uint16_t word = dos.keys.front();
    dos.keys.pop_front();
    return word;
}

bool runtime::BreakPressed() { return Bound().breakFlag; }

void runtime::EmptyKeyboard() {
    Bound().keys.clear();
    Bound().breakFlag = false;
}

void runtime::WriteBreakEcho(const uint8_t* bytes, uint16_t length) {
    Bound().echo.append(reinterpret_cast<const char*>(bytes), length);
}

void runtime::KeyWaitBegins() {
    fake::FakeDos& dos = Bound();
    if (++dos.waits == dos.breakBeforeWait) dos.breakFlag = true;
}

void runtime::KeyWaitEnds(uint8_t character) { Bound().returned.push_back(character); }

void runtime::StreamChecked(uint16_t) {}

uint16_t runtime::StreamOperationBegins(StreamOperation, const TextStream&, uint16_t result) { return result; }
