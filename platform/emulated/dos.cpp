// The DOS side of the emulated PC: the timer pause, DOS's handle calls on a
// diskless machine (only the devices CON and NUL exist), the keyboard BIOS's
// read with Ctrl-Break, termination, and the observers through which the
// portable runtime's streams and key waits are traced and made to fail.
#include <string.h>

#include "platform/emulated/keyboard.h"
#include "platform/emulated/session.h"
#include "platform/runtime/dos_services.h"
#include "platform/termination.h"
#include "platform/timer.h"

using pc::session::Current;
using pc::session::Session;
using pc::session::TraceBegin;
using runtime::StreamOperation;

namespace {

constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorTooManyOpenFiles = 4;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorInvalidHandle = 6;
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kFirstFreeHandle = 5;

void DeviceWrite(Session& s, const uint8_t* bytes, uint16_t length) {
    if (TraceBegin(s, "con")) {
        s.tracer->Bytes(bytes, length);
        s.tracer->End();
    }
    s.host->ConsoleBytes(bytes, length);
    pc::ConsoleWrite(*s.machine, bytes, length);
}

// Writes through DOS to the console device. Like DOS, it first looks for a
// Ctrl-C at the head of the type-ahead buffer: if one is there, DOS echoes
// "^C" and the program's Ctrl-C handler (INT 23h) ends it with 255.
void DosConsoleOutput(Session& s, const uint8_t* bytes, uint16_t length) {
    pc::KeyBuffer& keys = s.machine->keys;
    if (keys.head != keys.tail && (keys.words[keys.head] & 0xFF) == kCtrlC) {
        static const uint8_t kEcho[] = {'^', 'C', '\r', '\n'};
        pc::FlushKeys(*s.machine);
        DeviceWrite(s, kEcho, sizeof kEcho);
        EndProgram(255);
    }
    DeviceWrite(s, bytes, length);
}

pc::DosDevice DeviceNamed(const char* name) {
    // DOS device names ignore case.
    char upper[4] = {};
    for (uint16_t i = 0; i < sizeof upper; ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        upper[i] = c;
        if (c == 0) break;
    }
    if (upper[3] != 0) return pc::DosDevice::None;
    if (strcmp(upper, "CON") == 0) return pc::DosDevice::Console;
    if (strcmp(upper, "NUL") == 0) return pc::DosDevice::Null;
    return pc::DosDevice::None;
}

// What opening `name` fails with on this machine, 0 for a device: there is
// no disk, so a file is never found, nor can one be created.
uint16_t OpenError(const char* name, StreamMode mode) {
    if (DeviceNamed(name) != pc::DosDevice::None) return 0;
    return mode == StreamMode::Reading ? kErrorFileNotFound : kErrorAccessDenied;
}

pc::DosDevice* Handle(Session& s, uint16_t handle) {
    if (handle >= pc::kDosHandles || s.machine->dos.handles[handle] == pc::DosDevice::None) return nullptr;
    return &s.machine->dos.handles[handle];
}

const char* StreamOpName(StreamOperation op) {
    switch (op) {
        case StreamOperation::Bind: return "bind";
        case StreamOperation::OpenRead: return "open-read";
        case StreamOperation::OpenWrite: return "open-write";
        case StreamOperation::Write: return "write";
        case StreamOperation::LineEnd: return "line-end";
        case StreamOperation::Close: return "close";
    }
    return "?";
}

}  // namespace

runtime::RuntimeState& runtime::State() { return Current().machine->dos.runtime; }

uint16_t runtime::DosOpen(const char* name, StreamMode mode, uint16_t& handle) {
    Session& s = Current();
    if (const uint16_t error = OpenError(name, mode); error != 0) return error;
    pc::DosDevice* handles = s.machine->dos.handles;
    for (uint8_t h = kFirstFreeHandle; h < pc::kDosHandles; ++h) {
        if (handles[h] == pc::DosDevice::None) {
            handles[h] = DeviceNamed(name);
            handle = h;
            return 0;
        }
    }
    return kErrorTooManyOpenFiles;
}

uint16_t runtime::DosWrite(uint16_t handle, const uint8_t* bytes, uint16_t length, uint16_t& written) {
    Session& s = Current();
    const pc::DosDevice* device = Handle(s, handle);
    if (device == nullptr) return kErrorInvalidHandle;
    if (*device == pc::DosDevice::StandardOutput) {
        s.host->StandardOutput(bytes, length);
    }
    if (*device != pc::DosDevice::Null && length != 0) {
        DosConsoleOutput(s, bytes, length);
    }
    written = length;
    return 0;
}

uint16_t runtime::DosClose(uint16_t handle) {
    pc::DosDevice* device = Handle(Current(), handle);
    if (device == nullptr) return kErrorInvalidHandle;
    *device = pc::DosDevice::None;
    return 0;
}

bool runtime::DosIsCharacterDevice(uint16_t handle) { return Handle(Current(), handle) != nullptr; }

uint16_t runtime::ReadKeyWord() {
    Session& s = Current();
    pc::Machine& m = *s.machine;
    for (;;) {
        uint16_t word;
        if (m.dos.breakPending != 0) return 0;
        // The enhanced read (INT 16h AH=10h), which keeps the grey keys' E0h.
        if (pc::PopKey(m, word)) return pc::EnhancedReadWord(word);
        if (!s.host->AwaitKey(m)) pc::session::Abandon(s);
    }
}

bool runtime::BreakPressed() { return Current().machine->dos.breakPending != 0; }

void runtime::EmptyKeyboard() {
    pc::Machine& m = *Current().machine;
    pc::FlushKeys(m);
    m.dos.breakPending = 0;
}

void runtime::WriteBreakEcho(const uint8_t* bytes, uint16_t length) {
    // Straight to the console device: no Ctrl-C check, not standard output.
    DeviceWrite(Current(), bytes, length);
}

void runtime::KeyWaitBegins() {
    Session& s = Current();
    if (TraceBegin(s, "wait-key")) {
        s.tracer->End();
    }
    s.host->KeyWaitBegins(*s.machine, ++s.machine->dos.keyWaits);
}

void runtime::KeyWaitEnds(uint8_t character) {
    Session& s = Current();
    if (TraceBegin(s, "key")) {
        s.tracer->Hex(character, 2);
        s.tracer->End();
    }
}

void runtime::StreamChecked(uint16_t code) {
    Session& s = Current();
    if (TraceBegin(s, "check")) {
        s.tracer->Decimal(code);
        s.tracer->End();
    }
}

uint16_t runtime::StreamOperationBegins(StreamOperation op, const TextStream& stream, uint16_t result) {
    Session& s = Current();
    pc::DosRuntime& dos = s.machine->dos;
    ++dos.streamOps;
    if (result == 0) {
        if (dos.failStreamOp != 0 && dos.streamOps == dos.failStreamOp) {
            result = kErrorAccessDenied;  // the capture tool's --fail-console
        } else if (op == StreamOperation::OpenRead || op == StreamOperation::OpenWrite) {
            // Known before the open is made, so the trace line can say it.
            result =
                OpenError(stream.name, op == StreamOperation::OpenRead ? StreamMode::Reading : StreamMode::Writing);
        }
    }
    if (TraceBegin(s, "stream")) {
        s.tracer->Word(StreamOpName(op));
        s.tracer->Decimal(result);
        s.tracer->End();
    }
    return result;
}

void PauseMilliseconds(uint16_t milliseconds) {
    Session& s = Current();
    if (TraceBegin(s, "pause")) {
        s.tracer->Decimal(milliseconds);
        s.tracer->End();
    }
    pc::session::Pause(s, milliseconds);
}

void EndProgram(uint8_t exitCode) { pc::session::Finish(Current(), pc::RunEnd::Program, exitCode); }
