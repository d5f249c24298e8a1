// The DOS session the intro is started from: the screen of a DOS 6.2 era
// session (its DIR with the volume serial number line and thousands
// separators), the command typed at the prompt, and the prompt that comes
// back after the program.
#include "platform/emulated/dos_prompt.h"

namespace pc {

namespace {

// Everything up to the prompt the intro is started from. The directory
// lists INTRO.EXE at the size of the DOS build (the DOSBox test holds the
// two together); the total is it and README.TXT's 1,164 bytes.
constexpr char kSessionToPrompt[] =
    "\r\n"
    "Starting DOS...\r\n"
    "\r\n"
    "HIMEM is testing extended memory...done.\r\n"
    "\r\n"
    "C:\\>cd \\intro\r\n"
    "\r\n"
    "C:\\INTRO>dir\r\n"
    "\r\n"
    " Volume in drive C has no label\r\n"
    " Volume Serial Number is 1B4E-0F27\r\n"
    " Directory of C:\\INTRO\r\n"
    "\r\n"
    ".            <DIR>         12-22-93  10:32p\r\n"
    "..           <DIR>         12-22-93  10:32p\r\n"
    "INTRO    EXE        78,544 12-22-93  10:32p\r\n"
    "README   TXT         1,164 12-22-93  10:32p\r\n"
    "        4 file(s)         79,708 bytes\r\n"
    "                      31,006,720 bytes free\r\n"
    "\r\n"
    "C:\\INTRO>";

// COMMAND.COM's return: a blank line, then the prompt again.
constexpr char kPromptAgain[] = "\r\nC:\\INTRO>";

constexpr uint8_t kEnterEcho[] = {'\r', '\n'};

void Write(Machine& machine, const char* text, uint16_t length) {
    ConsoleWrite(machine, reinterpret_cast<const uint8_t*>(text), length);
}

}  // namespace

const uint16_t kPromptKeystrokeMs[kPromptKeystrokes] = {450, 570, 670, 800, 890, 1090};

void BootToCommandLine(Machine& machine) {
    PowerOn(machine);
    Write(machine, kSessionToPrompt, sizeof kSessionToPrompt - 1);
}

void BootToDosPrompt(Machine& machine) {
    BootToCommandLine(machine);
    Write(machine, kPromptCommand, sizeof kPromptCommand - 1);
    ConsoleWrite(machine, kEnterEcho, sizeof kEnterEcho);
}

bool TypeCommand(Machine& machine, Host& host) {
    const uint64_t start = host.NowNs();
    for (uint8_t i = 0; i < kPromptKeystrokes; ++i) {
        if (!host.RunUntil(machine, start + kPromptKeystrokeMs[i] * kNsPerMs)) {
            return false;
        }
        if (i + 1 < kPromptKeystrokes) {
            Write(machine, &kPromptCommand[i], 1);
        } else {
            ConsoleWrite(machine, kEnterEcho, sizeof kEnterEcho);
        }
    }
    FlushKeys(machine);
    return true;
}

void ReturnToPrompt(Machine& machine, Host& host) {
    // The program's runtime, with its kept scan code, is gone.
    FlushKeys(machine);
    machine.dos.runtime.pendingScan = 0;
    machine.dos.breakPending = 0;
    Write(machine, kPromptAgain, sizeof kPromptAgain - 1);
    while (!KeyOrBreakPending(machine)) {
        if (!host.AwaitKey(machine)) {
            return;
        }
    }
}

uint8_t RunFromPrompt(Machine& machine, Host& host, void (*program)(), bool exitAtEnd) {
    if (!TypeCommand(machine, host)) {
        return 255;
    }
    const RunResult result = RunProgram(machine, host, nullptr, program);
    if (result.end == RunEnd::Program && !exitAtEnd) {
        ReturnToPrompt(machine, host);
    }
    return result.exitCode;
}

}  // namespace pc
