// The buffered text streams on DOS handles, their failure codes and the
// run-time error report: the state machine both backends run, over the
// handle calls of dos_services.h.
#include "platform/runtime/dos_services.h"
#include "platform/runtime/runtime_state.h"
#include "platform/runtime_report.h"
#include "platform/termination.h"
#include "platform/text_stream.h"
#include "platform/forbidden.h"

using runtime::StreamOperation;

namespace {

// Keeps the first failure: a later one while it is held changes nothing.
void Record(uint16_t error) {
    runtime::RuntimeState& state = runtime::State();
    if (error != 0 && state.ioResult == 0) {
        state.ioResult = error;
    }
}

bool Failed() { return runtime::State().ioResult != 0; }

// Decides before acting whether the operation goes ahead: a failure already
// recorded holds and the operation does nothing; otherwise the stream's
// state error, or one the backend knows of, is recorded. True to go on.
bool Begin(StreamOperation op, const TextStream& stream) {
    uint16_t result = runtime::State().ioResult;
    if (result == 0) {
        result = runtime::StreamStateError(op, stream.mode);
    }
    Record(runtime::StreamOperationBegins(op, stream, result));
    return !Failed();
}

// Writes the buffer to the stream's handle; false once a failure is held.
bool PushBuffer(TextStream& stream) {
    if (stream.pending == 0) {
        return !Failed();
    }
    const uint16_t length = stream.pending;
    stream.pending = 0;
    uint16_t written = 0;
    uint16_t error = runtime::DosWrite(stream.handle, stream.buffer, length, written);
    if (error == 0 && written != length) {
        error = runtime::kErrorDiskFull;
    }
    Record(error);
    return !Failed();
}

bool Append(TextStream& stream, uint8_t byte) {
    if (stream.pending == kStreamBufferSize && !PushBuffer(stream)) {
        return false;
    }
    stream.buffer[stream.pending++] = byte;
    return true;
}

// Pushes what is left, releases the handle and leaves the stream closed,
// even when the push or the close fails (the failure is recorded).
void CloseHandle(TextStream& stream) {
    if (stream.mode == StreamMode::Writing) {
        PushBuffer(stream);
    }
    const uint16_t handle = stream.handle;
    stream.mode = StreamMode::Closed;
    stream.handle = 0;
    stream.pending = 0;
    Record(runtime::DosClose(handle));
}

void Open(TextStream& stream, StreamOperation op, StreamMode mode) {
    if (!Begin(op, stream)) {
        return;
    }
    // An open stream is closed first.
    if (stream.mode != StreamMode::Closed) {
        CloseHandle(stream);
        if (Failed()) {
            return;
        }
    }
    uint16_t handle = 0;
    const uint16_t error = runtime::DosOpen(stream.name, mode, handle);
    if (error != 0) {
        Record(error);
        return;
    }
    stream.handle = handle;
    stream.mode = mode;
    stream.isDevice = runtime::DosIsCharacterDevice(handle) ? 1 : 0;
}

}  // namespace

void BindStream(TextStream& stream, const char* name) {
    // Binding only names the stream; it leaves it closed either way.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&stream);
    for (uint16_t i = 0; i < sizeof stream; ++i) {
        bytes[i] = 0;
    }
    stream.mode = StreamMode::Closed;
    uint16_t i = 0;
    for (; name[i] != 0 && i + 1 < kStreamNameSize; ++i) {
        stream.name[i] = name[i];
    }
    stream.name[i] = 0;
    Begin(StreamOperation::Bind, stream);
}

void OpenStreamForReading(TextStream& stream) { Open(stream, StreamOperation::OpenRead, StreamMode::Reading); }

void OpenStreamForWriting(TextStream& stream) { Open(stream, StreamOperation::OpenWrite, StreamMode::Writing); }

void WriteString(TextStream& stream, const uint8_t* text, uint16_t length) {
    if (!Begin(StreamOperation::Write, stream)) {
        return;
    }
    for (uint16_t i = 0; i < length && Append(stream, text[i]); ++i) {
    }
}

void WriteLineEnd(TextStream& stream) {
    if (!Begin(StreamOperation::LineEnd, stream)) {
        return;
    }
    if (Append(stream, '\r') && Append(stream, '\n') && stream.isDevice != 0) {
        PushBuffer(stream);
    }
}

void CloseStream(TextStream& stream) {
    if (Begin(StreamOperation::Close, stream)) {
        CloseHandle(stream);
    }
}

void CheckStream(CodeLocation where) {
    runtime::RuntimeState& state = runtime::State();
    const uint16_t code = state.ioResult;
    runtime::StreamChecked(code);
    if (code == 0) {
        return;
    }
    state.ioResult = 0;
    const uint8_t number = static_cast<uint8_t>(code);
    uint8_t report[kRuntimeReportLength];
    FormatRuntimeReport(number, where, report);
    // A report that cannot be written has nowhere else to go.
    uint16_t written = 0;
    runtime::DosWrite(runtime::kStandardOutputHandle, report, kRuntimeReportLength, written);
    EndProgram(number);
}
