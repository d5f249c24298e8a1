// The DOS side of the program: start-up, termination,
// and what the portable runtime (platform/runtime/) takes from DOS and the
// BIOS: the INT 21h handle calls, the keyboard BIOS's read and the
// Ctrl-Break flag.
#include <stdint.h>

#include "dos_runtime.h"
#include "intro/intro.h"
#include "platform/runtime/dos_services.h"
#include "platform/termination.h"

extern "C" {
volatile uint8_t dosBreakFlag;
}

namespace {

constexpr uint8_t kBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
// BIOS data area: the type-ahead buffer's head and tail offsets, and the
// keyboard status byte whose bit 4 says an enhanced (101/102-key) keyboard
// is there and the BIOS has its read (INT 16h AH=10h).
constexpr uint16_t kBiosKeyHead = 0x1A;
constexpr uint16_t kBiosKeyTail = 0x1C;
constexpr uint16_t kBiosKeyboardStatus3 = 0x96;
constexpr uint8_t kEnhancedKeyboard = 0x10;

runtime::RuntimeState runtimeState;
// INT 16h AH=10h where the BIOS has it, which also returns F11, F12 and
// the Ctrl and Alt cursor combinations; AH=00h otherwise.
uint16_t keyReadFunction;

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
    asm volatile(
        "int $0x21\n\t"
        "setc %1"
        : "+a"(ax), "=qm"(carry), "+b"(bx), "+c"(cx), "+d"(dx)
        :
        : "memory", "cc", "esi", "edi");
    return DosResult{ax, dx, carry != 0};
}

uint16_t ErrorOf(DosResult result) { return result.failed ? result.ax : 0; }

FarVector GetVector(uint8_t number) {
    // AH=35h returns the vector in ES:BX; ES must come back to the program.
    uint16_t ax = static_cast<uint16_t>(0x3500 | number);
    uint16_t offset;
    uint16_t segment;
    asm volatile(
        "pushw %%es\n\t"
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
    asm volatile(
        "pushw %%ds\n\t"
        "mov %w1, %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        :
        : "a"(static_cast<uint16_t>(0x2500 | number)), "r"(vector.segment), "d"(vector.offset)
        : "memory", "cc");
}

void ChooseKeyRead() {
    const uint8_t status = dos::FarByte(dos::kBiosDataSegment, kBiosKeyboardStatus3);
    keyReadFunction = (status & kEnhancedKeyboard) != 0 ? 0x1000 : 0x0000;
}

}  // namespace

runtime::RuntimeState& runtime::State() { return runtimeState; }

uint16_t runtime::DosOpen(const char* name, StreamMode mode, uint16_t& handle) {
    // Both take the name in DS:DX; AH=3Ch creates with attribute 0 (CX).
    const DosResult result = Int21(mode == StreamMode::Reading ? 0x3D00 : 0x3C00, 0, 0, dos::Near(name));
    if (!result.failed) {
        handle = result.ax;
    }
    return ErrorOf(result);
}

uint16_t runtime::DosWrite(uint16_t handle, const uint8_t* bytes, uint16_t length, uint16_t& written) {
    const DosResult result = Int21(0x4000, handle, length, dos::Near(bytes));
    if (!result.failed) {
        written = result.ax;
    }
    return ErrorOf(result);
}

uint16_t runtime::DosClose(uint16_t handle) { return ErrorOf(Int21(0x3E00, handle, 0, 0)); }

bool runtime::DosIsCharacterDevice(uint16_t handle) {
    const DosResult info = Int21(0x4400, handle, 0, 0);
    return !info.failed && (info.dx & 0x80) != 0;
}

uint16_t runtime::ReadKeyWord() {
    // AL character, AH scan code; waits for a key.
    uint16_t ax = keyReadFunction;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc", "ebx", "ecx", "edx", "esi", "edi");
    return ax;
}

bool runtime::BreakPressed() { return dosBreakFlag != 0; }

void runtime::EmptyKeyboard() {
    // The buffer is empty when its head reaches its tail; the keyboard
    // interrupt moves the tail, so it waits meanwhile.
    asm volatile("cli" ::: "memory");
    dos::FarStoreWord(dos::kBiosDataSegment, kBiosKeyHead, dos::FarWord(dos::kBiosDataSegment, kBiosKeyTail));
    asm volatile("sti" ::: "memory");
    dosBreakFlag = 0;
}

void runtime::WriteBreakEcho(const uint8_t* bytes, uint16_t length) {
    // Drawn at the cursor by the video BIOS, so the echo reaches the screen
    // even when standard output goes to a file or NUL.
    for (uint16_t i = 0; i < length; ++i) {
        dos::BiosTeletype(bytes[i]);
    }
}

// A key wait ends the pauses' schedule; nothing else watches the runtime on
// DOS.
void runtime::KeyWaitBegins() { dos::EndPauseSchedule(); }
void runtime::KeyWaitEnds(uint8_t) {}
void runtime::StreamChecked(uint16_t) {}
uint16_t runtime::StreamOperationBegins(StreamOperation, const TextStream&, uint16_t result) { return result; }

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

void dos::StartIntro() {
    dos::TakeOverBreakKeys();
    dos::LeaveGraphicsMode();
    ChooseKeyRead();
    RunIntro();
}
