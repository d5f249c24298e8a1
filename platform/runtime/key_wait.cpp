// WaitForKey over the backend's raw keyboard read and Ctrl-Break flag: the
// one place that orders a break, a scan code kept from an extended key and
// the type-ahead buffer.
#include "platform/keyboard.h"
#include "platform/runtime/dos_services.h"
#include "platform/runtime/runtime_state.h"
#include "platform/termination.h"
#include "platform/forbidden.h"

namespace {

[[noreturn]] void BreakExit() {
    static const uint8_t kEcho[] = {'^', 'C', '\r', '\n'};
    runtime::EmptyKeyboard();
    runtime::WriteBreakEcho(kEcho, sizeof kEcho);
    EndProgram(255);
}

}  // namespace

uint8_t WaitForKey() {
    runtime::KeyWaitBegins();
    runtime::RuntimeState& state = runtime::State();
    // A Ctrl-Break pressed at any time since the last wait comes first, even
    // before the scan code an extended key left for this one.
    if (runtime::BreakPressed()) {
        BreakExit();
    }
    uint8_t character;
    if (state.pendingScan != 0) {
        character = state.pendingScan;
        state.pendingScan = 0;
    } else {
        // After Ctrl-Break the BIOS empties its buffer and puts a 0000h word
        // in it, which ends this read; the flag then says what it was.
        const uint16_t word = runtime::ReadKeyWord();
        if (runtime::BreakPressed()) {
            BreakExit();
        }
        const runtime::KeyRead read = runtime::DecodeKeyWord(word);
        character = read.character;
        state.pendingScan = read.pendingScan;
    }
    runtime::KeyWaitEnds(character);
    return character;
}
