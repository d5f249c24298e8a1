// libFuzzer target for the DOS prompt's line editor and commands: the input
// is keyboard words, two bytes each (low byte the character), typed at the
// prompt of a machine in 80x25 text or, when the first byte is odd, in mode
// 13h's 40-column teletype. Every line entered is carried out as the
// session does, but for INTRO and EXIT; a command that waits for a key
// (DIR /P, DATE, Abort, Retry, Fail) takes the next words, and the input
// ends when it runs out. It aborts if the line outgrows its 127
// characters, the cursor leaves the screen, or a line ParseCommand calls
// empty is not blanks.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "platform/emulated/command_line.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace {

pc::Machine machine;

// Hands the commands that wait the input's next words, a 50 ms step of the
// clock each.
class WordsHost final : public pc::Host {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;

    bool Next(uint16_t& word) {
        if (at + 1 >= size) return false;
        word = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
        at += 2;
        return true;
    }
    uint64_t NowNs() override { return now_; }
    bool RunUntil(pc::Machine&, uint64_t deadline) override {
        now_ = deadline > now_ ? deadline : now_;
        return true;
    }
    bool AwaitKey(pc::Machine& m) override {
        uint16_t word = 0;
        if (!Next(word)) return false;
        now_ += 50 * pc::kNsPerMs;
        pc::PushKey(m, word);
        return true;
    }

private:
    uint64_t now_ = 0;
};

void CheckScreen() {
    if (machine.text.cursorColumn >= machine.text.columns || machine.text.cursorRow >= machine.text.rows) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    pc::PowerOn(machine);
    if ((data[0] & 1) != 0) pc::SetMode(machine, pc::VideoMode::Graphics320);
    WordsHost host;
    host.data = data;
    host.size = size;
    host.at = 1;
    pc::CommandLine line{};
    uint16_t word = 0;
    while (host.Next(word)) {
        if (pc::IsCtrlC(word)) {
            pc::BreakLine(machine, line);
        } else if (pc::EditLine(machine, line, word) == pc::LineEvent::Entered) {
            if (line.templateLength != line.length) abort();
            if (pc::ParseCommand(line.text, line.length).command == pc::Command::Empty) {
                for (uint8_t c = 0; c < line.length; ++c) {
                    if (line.text[c] != ' ' && line.text[c] != '\t') abort();
                }
            }
            const pc::LineOutcome outcome = pc::RunCommandLine(machine, host, line.text, line.length);
            pc::BeginLine(line);
            if (outcome == pc::LineOutcome::LetGo) break;
        }
        if (line.length > pc::kCommandLineMax || line.templateLength > pc::kCommandLineMax) abort();
        CheckScreen();
    }
    return 0;
}
