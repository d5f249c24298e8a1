// The DOS side of the emulated PC: the timer pause, key reads with
// Ctrl-Break, the buffered text streams on the console device, the run-time
// error report and termination.
#include <string.h>

#include "platform/keyboard.h"
#include "platform/termination.h"
#include "platform/runtime_report.h"
#include "platform/text_stream.h"
#include "platform/timer.h"
#include "emulated/keyboard.h"
#include "emulated/session.h"

using pc::session::Current;
using pc::session::Session;
using pc::session::TraceBegin;

namespace {

constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint8_t kCtrlC = 0x03;

// Writes through DOS to the console device. Like DOS, it first looks for a
// Ctrl-C at the head of the type-ahead buffer: if one is there, DOS echoes
// "^C" and the program's Ctrl-C handler ends it with 255.
void DosConsoleOutput(Session& s, const uint8_t* bytes, uint16_t length);

void DeviceWrite(Session& s, const uint8_t* bytes, uint16_t length) {
    if (TraceBegin(s, "con")) {
        s.tracer->Bytes(bytes, length);
        s.tracer->End();
    }
    s.host->ConsoleBytes(bytes, length);
    pc::ConsoleWrite(*s.machine, bytes, length);
}

[[noreturn]] void BreakExit(Session& s) {
    static const uint8_t kEcho[] = {'^', 'C', '\r', '\n'};
    pc::FlushKeys(*s.machine);
    s.machine->dos.breakPending = 0;
    DeviceWrite(s, kEcho, sizeof kEcho);
    pc::session::Finish(s, pc::RunEnd::Program, 255);
}

void DosConsoleOutput(Session& s, const uint8_t* bytes, uint16_t length) {
    pc::KeyBuffer& keys = s.machine->keys;
    if (keys.head != keys.tail && (keys.words[keys.head] & 0xFF) == kCtrlC) {
        uint16_t discarded;
        pc::PopKey(*s.machine, discarded);
        BreakExit(s);
    }
    DeviceWrite(s, bytes, length);
}

enum class StreamOp : uint8_t { Bind, OpenRead, OpenWrite, Write, LineEnd, Close };

const char* StreamOpName(StreamOp op) {
    switch (op) {
        case StreamOp::Bind: return "bind";
        case StreamOp::OpenRead: return "open-read";
        case StreamOp::OpenWrite: return "open-write";
        case StreamOp::Write: return "write";
        case StreamOp::LineEnd: return "line-end";
        case StreamOp::Close: return "close";
    }
    return "?";
}

bool NameIs(const TextStream& stream, const char* device) {
    // DOS device names ignore case.
    for (uint16_t i = 0;; ++i) {
        char a = stream.name[i];
        const char b = device[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != b) return false;
        if (a == 0) return true;
    }
}

// Decides the outcome of a stream operation before it acts, so the trace
// line is written as the operation begins: a failure already recorded holds
// and the operation does nothing; otherwise an injected failure (the capture
// tool's --fail-console) or a state error is recorded.
uint16_t BeginStreamOp(Session& s, StreamOp op, const TextStream& stream) {
    pc::DosRuntime& dos = s.machine->dos;
    ++dos.streamOps;
    uint16_t result = dos.ioResult;
    if (result == 0) {
        if (dos.failStreamOp != 0 && dos.streamOps == dos.failStreamOp) {
            result = kErrorAccessDenied;
        } else if ((op == StreamOp::Write || op == StreamOp::LineEnd) &&
                   stream.mode != StreamMode::Writing) {
            result = kStreamErrorNotOpenForOutput;
        } else if (op == StreamOp::Close && stream.mode == StreamMode::Closed) {
            result = kStreamErrorNotOpen;
        } else if ((op == StreamOp::OpenRead || op == StreamOp::OpenWrite) &&
                   !NameIs(stream, "CON") && !NameIs(stream, "NUL")) {
            // This machine has no disk: only the devices CON and NUL exist.
            result = op == StreamOp::OpenRead ? kErrorFileNotFound : kErrorAccessDenied;
        }
        dos.ioResult = result;
    }
    if (TraceBegin(s, "stream")) {
        s.tracer->Word(StreamOpName(op));
        s.tracer->Decimal(result);
        s.tracer->End();
    }
    return result;
}

void PushBuffer(Session& s, TextStream& stream) {
    if (stream.pending != 0 && NameIs(stream, "CON")) {
        DosConsoleOutput(s, stream.buffer, stream.pending);
    }
    stream.pending = 0;
}

void Append(Session& s, TextStream& stream, uint8_t byte) {
    if (stream.pending == kStreamBufferSize) {
        PushBuffer(s, stream);
    }
    stream.buffer[stream.pending++] = byte;
}

void Release(TextStream& stream) {
    stream.mode = StreamMode::Closed;
    stream.handle = 0;
    stream.pending = 0;
}

void Open(Session& s, TextStream& stream, StreamMode mode) {
    if (stream.mode == StreamMode::Writing) {
        PushBuffer(s, stream);
    }
    Release(stream);
    stream.mode = mode;
    stream.handle = s.machine->dos.nextHandle++;
    stream.isDevice = 1;
}

}  // namespace

void PauseMilliseconds(uint16_t milliseconds) {
    Session& s = Current();
    if (TraceBegin(s, "pause")) {
        s.tracer->Decimal(milliseconds);
        s.tracer->End();
    }
    if (milliseconds != 0) {
        pc::session::RunUntil(s, s.host->NowNs() + milliseconds * pc::kNsPerMs);
    }
}

uint8_t WaitForKey() {
    Session& s = Current();
    if (TraceBegin(s, "wait-key")) {
        s.tracer->End();
    }
    pc::Machine& m = *s.machine;
    s.host->KeyWaitBegins(m, ++m.dos.keyWaits);
    uint8_t character = 0;
    for (;;) {
        if (m.dos.breakPending != 0) {
            BreakExit(s);
        }
        if (m.dos.pendingScan != 0) {
            character = m.dos.pendingScan;
            m.dos.pendingScan = 0;
            break;
        }
        uint16_t word;
        if (pc::PopKey(m, word)) {
            word = pc::EnhancedReadWord(word);
            character = static_cast<uint8_t>(word & 0xFF);
            const uint8_t scan = static_cast<uint8_t>(word >> 8);
            // Extended keys carry character 0, the grey keys E0h, which the
            // enhanced read keeps: both give 0, then the scan code.
            if (character == 0 || (character == 0xE0 && scan != 0)) {
                character = 0;
                m.dos.pendingScan = scan;
            }
            break;
        }
        if (!s.host->AwaitKey(m)) {
            pc::session::Abandon(s);
        }
    }
    if (TraceBegin(s, "key")) {
        s.tracer->Hex(character, 2);
        s.tracer->End();
    }
    return character;
}

void BindStream(TextStream& stream, const char* name) {
    Session& s = Current();
    // Binding only names the stream; it leaves it closed either way.
    memset(&stream, 0, sizeof stream);
    stream.mode = StreamMode::Closed;
    uint16_t i = 0;
    for (; name[i] != 0 && i + 1 < kStreamNameSize; ++i) {
        stream.name[i] = name[i];
    }
    stream.name[i] = 0;
    BeginStreamOp(s, StreamOp::Bind, stream);
}

void OpenStreamForReading(TextStream& stream) {
    Session& s = Current();
    if (BeginStreamOp(s, StreamOp::OpenRead, stream) == 0) {
        Open(s, stream, StreamMode::Reading);
    }
}

void OpenStreamForWriting(TextStream& stream) {
    Session& s = Current();
    if (BeginStreamOp(s, StreamOp::OpenWrite, stream) == 0) {
        Open(s, stream, StreamMode::Writing);
    }
}

void WriteString(TextStream& stream, const uint8_t* text, uint16_t length) {
    Session& s = Current();
    if (BeginStreamOp(s, StreamOp::Write, stream) == 0) {
        for (uint16_t i = 0; i < length; ++i) {
            Append(s, stream, text[i]);
        }
    }
}

void WriteLineEnd(TextStream& stream) {
    Session& s = Current();
    if (BeginStreamOp(s, StreamOp::LineEnd, stream) == 0) {
        Append(s, stream, '\r');
        Append(s, stream, '\n');
        if (stream.isDevice != 0) {
            PushBuffer(s, stream);
        }
    }
}

void CloseStream(TextStream& stream) {
    Session& s = Current();
    if (BeginStreamOp(s, StreamOp::Close, stream) == 0) {
        PushBuffer(s, stream);
        Release(stream);
    }
}

void CheckStream(CodeLocation where) {
    Session& s = Current();
    pc::DosRuntime& dos = s.machine->dos;
    const uint16_t code = dos.ioResult;
    if (TraceBegin(s, "check")) {
        s.tracer->Decimal(code);
        s.tracer->End();
    }
    if (code == 0) {
        return;
    }
    dos.ioResult = 0;
    // "Runtime error NNN at SSSS:OOOO." CR LF on standard output, which is
    // the console.
    const uint8_t number = static_cast<uint8_t>(code);
    uint8_t report[kRuntimeReportLength];
    FormatRuntimeReport(number, where, report);
    s.host->StandardOutput(report, kRuntimeReportLength);
    DosConsoleOutput(s, report, kRuntimeReportLength);
    EndProgram(number);
}

void EndProgram(uint8_t exitCode) {
    pc::session::Finish(Current(), pc::RunEnd::Program, exitCode);
}
