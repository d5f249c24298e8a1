// libFuzzer target for the DOS prompt's line editor and commands: the input
// is keyboard words, two bytes each (low byte the character), typed at the
// prompt of a machine in 80x25 text or, when the first byte is odd, in mode
// 13h's 40-column teletype. Every line entered is carried out as the
// session does, but for INTRO and EXIT. It aborts if the line outgrows its
// 127 characters, the cursor leaves the screen, or a line ParseCommand
// calls empty is not blanks.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/emulated/command_line.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/machine.h"

namespace {

pc::Machine machine;

void CheckScreen() {
    if (machine.text.cursorColumn >= machine.text.columns || machine.text.cursorRow >= machine.text.rows) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pc::PowerOn(machine);
    if ((data[0] & 1) != 0) pc::SetMode(machine, pc::VideoMode::Graphics320);
    pc::CommandLine line{};
    for (size_t i = 1; i + 1 < size; i += 2) {
        const uint16_t word = static_cast<uint16_t>(data[i] | data[i + 1] << 8);
        if (pc::IsCtrlC(word)) {
            pc::BreakLine(machine, line);
        } else if (pc::EditLine(machine, line, word) == pc::LineEvent::Entered) {
            if (line.templateLength != line.length) abort();
            const pc::Command command = pc::RunCommandLine(machine, line.text, line.length);
            if (command == pc::Command::Empty) {
                for (uint8_t c = 0; c < line.length; ++c) {
                    if (line.text[c] != ' ' && line.text[c] != '\t') abort();
                }
            }
            pc::BeginLine(line);
        }
        if (line.length > pc::kCommandLineMax || line.templateLength > pc::kCommandLineMax) abort();
        CheckScreen();
    }
    return 0;
}
