// The DOS side of the program: start-up, the calibrated pause, key reads
// through the keyboard BIOS with Ctrl-Break, the buffered text streams on
// DOS handles, the run-time error report and termination.
#include <stdint.h>

#include "dos_runtime.h"
#include "intro/intro.h"
#include "platform/keyboard.h"
#include "platform/termination.h"
#include "platform/runtime_report.h"
#include "platform/text_stream.h"
#include "platform/timer.h"

extern "C" {
volatile uint8_t dosBreakFlag;
}

namespace {

constexpr uint16_t kErrorDiskWrite = 101;
constexpr uint16_t kStandardOutput = 1;
constexpr uint8_t kBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
// BIOS data area: the timer tick count, 18.2 a second (every 54.925 ms).
constexpr uint16_t kBiosTickCount = 0x6C;

// The DOS error number of the first failed stream operation, 0 if none.
uint16_t ioResult;
// The scan code of an extended key whose 0 the last WaitForKey returned.
uint8_t pendingScan;
uint32_t loopsPerMillisecond;
// A word nothing writes: the pause watches it in the calibrated loop.
uint16_t quietWord;

struct FarVector {
    uint16_t offset;
    uint16_t segment;
};
FarVector savedBreakVector;
FarVector savedCtrlCVector;

struct DosResult {
    uint16_t ax;
    uint16_t dx;
    bool failed;  // carry set: AX is the DOS error number
};

DosResult Int21(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    uint8_t carry;
    asm volatile("int $0x21\n\t"
                 "setc %1"
                 : "+a"(ax), "=qm"(carry), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "memory", "cc", "esi", "edi");
    return DosResult{ax, dx, carry != 0};
}

FarVector GetVector(uint8_t number) {
    // AH=35h returns the vector in ES:BX; ES must come back to the program.
    uint16_t ax = static_cast<uint16_t>(0x3500 | number);
    uint16_t offset;
    uint16_t segment;
    asm volatile("pushw %%es\n\t"
                 "int $0x21\n\t"
                 "mov %%es, %w1\n\t"
                 "popw %%es"
                 : "+a"(ax), "=d"(segment), "=b"(offset)
                 :
                 : "memory", "cc");
    return FarVector{offset, segment};
}

void SetVector(uint8_t number, FarVector vector) {
    // AH=25h takes the handler in DS:DX.
    asm volatile("pushw %%ds\n\t"
                 "mov %w1, %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | number)), "r"(vector.segment), "d"(vector.offset)
                 : "memory", "cc");
}

// The pause's loop: counts `count` down, and stops early when the word at
// segment:offset no longer holds `value`. Calibration and pause run this
// same loop, so a calibrated count takes the time it was measured to take.
uint32_t Spin(uint32_t count, uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("pushw %%es\n\t"
                 "mov %w[segment], %%es\n"
                 "1:\n\t"
                 "cmp %%es:(%%di), %w[value]\n\t"
                 "jne 2f\n\t"
                 "dec %%ecx\n\t"
                 "jnz 1b\n"
                 "2:\n\t"
                 "popw %%es"
                 : "+c"(count)
                 : [segment] "r"(segment), "D"(offset), [value] "a"(value)
                 : "memory", "cc");
    return count;
}

void WriteStandardOutput(const uint8_t* bytes, uint16_t length) {
    // A report that cannot be written has nowhere else to go.
    Int21(0x4000, kStandardOutput, length, dos::Near(bytes));
}

bool KeyAvailable() {
    uint16_t ax = 0x0100;  // AH=01h: ZF clear when a key is waiting
    uint8_t empty;
    asm volatile("int $0x16\n\t"
                 "setz %1"
                 : "+a"(ax), "=qm"(empty)
                 :
                 : "memory", "cc", "ebx", "ecx", "edx", "esi", "edi");
    return empty == 0;
}

uint16_t ReadKey() {
    uint16_t ax = 0x0000;  // AH=00h: waits; AL character, AH scan code
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc", "ebx", "ecx", "edx", "esi", "edi");
    return ax;
}

[[noreturn]] void BreakExit() {
    static const uint8_t kEcho[] = {'^', 'C', '\r', '\n'};
    while (KeyAvailable()) {
        ReadKey();
    }
    dosBreakFlag = 0;
    WriteStandardOutput(kEcho, sizeof kEcho);
    EndProgram(255);
}

// Records a failure unless one is recorded already; true if it was.
bool Failed(DosResult result) {
    if (result.failed && ioResult == 0) {
        ioResult = result.ax;
    }
    return result.failed;
}

bool IsDevice(uint16_t handle) {
    // AX=4400h: DX bit 7 set for a character device.
    const DosResult info = Int21(0x4400, handle, 0, 0);
    return !info.failed && (info.dx & 0x80) != 0;
}

void PushBuffer(TextStream& stream) {
    if (stream.pending == 0) {
        return;
    }
    const uint16_t length = stream.pending;
    stream.pending = 0;
    const DosResult result = Int21(0x4000, stream.handle, length, dos::Near(stream.buffer));
    if (!Failed(result) && result.ax != length && ioResult == 0) {
        ioResult = kErrorDiskWrite;  // DOS wrote fewer bytes: the disk is full
    }
}

void Append(TextStream& stream, uint8_t byte) {
    if (stream.pending == kStreamBufferSize) {
        PushBuffer(stream);
    }
    stream.buffer[stream.pending++] = byte;
}

void Release(TextStream& stream) {
    stream.mode = StreamMode::Closed;
    stream.handle = 0;
    stream.pending = 0;
}

// Closes an open stream before it is opened again.
void CloseOpen(TextStream& stream) {
    if (stream.mode == StreamMode::Closed) {
        return;
    }
    if (stream.mode == StreamMode::Writing) {
        PushBuffer(stream);
    }
    const uint16_t handle = stream.handle;
    Release(stream);
    Failed(Int21(0x3E00, handle, 0, 0));
}

void Open(TextStream& stream, StreamMode mode) {
    CloseOpen(stream);
    if (ioResult != 0) {
        return;
    }
    // AH=3Dh AL=0 opens read-only; AH=3Ch creates or empties a file, and
    // opens a device as it is. Both take the name in DS:DX.
    const DosResult result = mode == StreamMode::Reading
                                 ? Int21(0x3D00, 0, 0, dos::Near(stream.name))
                                 : Int21(0x3C00, 0, 0, dos::Near(stream.name));
    if (Failed(result)) {
        return;
    }
    stream.handle = result.ax;
    stream.mode = mode;
    stream.isDevice = IsDevice(result.ax) ? 1 : 0;
}

}  // namespace

void PauseMilliseconds(uint16_t milliseconds) {
    for (uint16_t i = 0; i < milliseconds; ++i) {
        Spin(loopsPerMillisecond, dos::ProgramSegment(), dos::Near(&quietWord), quietWord);
    }
}

void dos::CalibratePause() {
    // Start on a tick's edge, then count the loop's rounds until the next.
    const uint16_t first = FarWord(kBiosDataSegment, kBiosTickCount);
    Spin(0xFFFFFFFFu, kBiosDataSegment, kBiosTickCount, first);
    const uint16_t start = FarWord(kBiosDataSegment, kBiosTickCount);
    const uint32_t perTick = 0xFFFFFFFFu - Spin(0xFFFFFFFFu, kBiosDataSegment, kBiosTickCount, start);
    // 54.925 ms a tick; dividing by 55 is 0.14 % short.
    loopsPerMillisecond = perTick / 55 + 1;
}

uint8_t WaitForKey() {
    if (pendingScan != 0) {
        const uint8_t scan = pendingScan;
        pendingScan = 0;
        return scan;
    }
    if (dosBreakFlag != 0) {
        BreakExit();
    }
    // After Ctrl-Break the BIOS empties its buffer and puts a 0000h word in
    // it, which ends this read; the flag then says what it was.
    const uint16_t word = ReadKey();
    if (dosBreakFlag != 0) {
        BreakExit();
    }
    uint8_t character = static_cast<uint8_t>(word & 0xFF);
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    // Extended keys carry character 0 (E0h for the grey keys of an enhanced
    // keyboard): 0 now, the scan code at the next call.
    if (character == 0 || (character == 0xE0 && scan != 0)) {
        character = 0;
        pendingScan = scan;
    }
    return character;
}

void BindStream(TextStream& stream, const char* name) {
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
}

void OpenStreamForReading(TextStream& stream) {
    if (ioResult == 0) {
        Open(stream, StreamMode::Reading);
    }
}

void OpenStreamForWriting(TextStream& stream) {
    if (ioResult == 0) {
        Open(stream, StreamMode::Writing);
    }
}

void WriteString(TextStream& stream, const uint8_t* text, uint16_t length) {
    if (ioResult != 0) {
        return;
    }
    if (stream.mode != StreamMode::Writing) {
        ioResult = kStreamErrorNotOpenForOutput;
        return;
    }
    for (uint16_t i = 0; i < length; ++i) {
        Append(stream, text[i]);
    }
}

void WriteLineEnd(TextStream& stream) {
    if (ioResult != 0) {
        return;
    }
    if (stream.mode != StreamMode::Writing) {
        ioResult = kStreamErrorNotOpenForOutput;
        return;
    }
    Append(stream, '\r');
    Append(stream, '\n');
    if (stream.isDevice != 0) {
        PushBuffer(stream);
    }
}

void CloseStream(TextStream& stream) {
    if (ioResult != 0) {
        return;
    }
    if (stream.mode == StreamMode::Closed) {
        ioResult = kStreamErrorNotOpen;
        return;
    }
    CloseOpen(stream);
}

void CheckStream(CodeLocation where) {
    const uint16_t code = ioResult;
    if (code == 0) {
        return;
    }
    ioResult = 0;
    const uint8_t number = static_cast<uint8_t>(code);
    uint8_t report[kRuntimeReportLength];
    FormatRuntimeReport(number, where, report);
    WriteStandardOutput(report, kRuntimeReportLength);
    EndProgram(number);
}

void dos::TakeOverBreakKeys() {
    savedBreakVector = GetVector(kBreakVector);
    savedCtrlCVector = GetVector(kCtrlCVector);
    const uint16_t segment = ProgramSegment();
    SetVector(kBreakVector, FarVector{Near(reinterpret_cast<const void*>(&dosBreakHandler)), segment});
    SetVector(kCtrlCVector, FarVector{Near(reinterpret_cast<const void*>(&dosCtrlCHandler)), segment});
}

void dos::GiveBackBreakKeys() {
    SetVector(kBreakVector, savedBreakVector);
    SetVector(kCtrlCVector, savedCtrlCVector);
}

void EndProgram(uint8_t exitCode) {
    dos::GiveBackBreakKeys();
    Int21(static_cast<uint16_t>(0x4C00 | exitCode), 0, 0, 0);
    __builtin_unreachable();
}

extern "C" void DosCtrlCExit() { EndProgram(255); }

extern "C" void DosMain() {
    dos::TakeOverBreakKeys();
    dos::LeaveGraphicsMode();
    dos::CalibratePause();
    RunIntro();
}
