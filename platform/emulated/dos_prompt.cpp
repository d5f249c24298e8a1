// The DOS session the intro is started from: the screen of a DOS 6.2 era
// session (its DIR with the volume serial number line and thousands
// separators), the command typed at the prompt, the prompt that comes back
// after the program, and COMMAND.COM's commands there, with DOS 6.2's own
// messages.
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
    "C:\\INTRO>dir\r\n";

// DIR's output: the volume and the directory, then its entries, and the
// prompt that follows.
constexpr char kDirHeader[] =
    "\r\n"
    " Volume in drive C has no label\r\n"
    " Volume Serial Number is 1B4E-0F27\r\n"
    " Directory of C:\\INTRO\r\n"
    "\r\n";
constexpr char kDirEntriesToPrompt[] =
    ".            <DIR>         12-22-93  10:32p\r\n"
    "..           <DIR>         12-22-93  10:32p\r\n"
    "INTRO    EXE        78,672 12-22-93  10:32p\r\n"
    "README   TXT         1,164 12-22-93  10:32p\r\n"
    "        4 file(s)         79,836 bytes\r\n"
    "                      31,006,720 bytes free\r\n"
    "\r\n"
    "C:\\INTRO>";

constexpr char kPrompt[] = "C:\\INTRO>";

// COMMAND.COM's return after a command or a program: a blank line, then
// the prompt again.
constexpr char kPromptAgain[] = "\r\nC:\\INTRO>";

constexpr char kVersion[] = "\r\nMS-DOS Version 6.20\r\n";
constexpr char kBadCommand[] = "Bad command or file name\r\n";
constexpr char kFileNotFound[] = "File not found\r\n";
constexpr char kParameterMissing[] = "Required parameter missing\r\n";
constexpr char kClearScreen[] = "\x1B[2J";  // CLS through the ANSI driver

constexpr uint8_t kEnterEcho[] = {'\r', '\n'};

void Write(Machine& machine, const char* text, uint16_t length) {
    ConsoleWrite(machine, reinterpret_cast<const uint8_t*>(text), length);
}

template <uint16_t N>
void Write(Machine& machine, const char (&text)[N]) {
    Write(machine, text, N - 1);
}

// TYPE stops at a Ctrl-Z, DOS's end of a text file.
void TypeFile(Machine& machine, const uint8_t* bytes, uint16_t length) {
    uint16_t end = 0;
    while (end < length && bytes[end] != 0x1A) ++end;
    ConsoleWrite(machine, bytes, end);
}

// Every 7 refreshes of the 70 Hz display (100 ms) its timeline is where it
// was at power-on.
constexpr uint64_t kRefreshCycleNs = 7 * kRefreshNumerator / kRefreshRate;
static_assert(kRefreshCycleNs * kRefreshRate == 7 * kRefreshNumerator);

// Carries out a run of the program from the prompt; false when the host
// let it go. The program starts, once DOS has loaded it, at the next moment
// the display's refreshes are in step with power-on, as they were for the
// first run, so that it meets its display waits as that run did.
bool RunAgain(Machine& machine, Host& host, void (*program)(), Tracer* tracer, uint8_t& exitCode) {
    const uint64_t loaded = (host.NowNs() / kRefreshCycleNs + 1) * kRefreshCycleNs;
    if (!host.RunUntil(machine, loaded)) {
        exitCode = 255;
        return false;
    }
    StartProcess(machine);
    const RunResult result = RunProgram(machine, host, tracer, program);
    exitCode = result.exitCode;
    return result.end == RunEnd::Program;
}

}  // namespace

const uint16_t kPromptKeystrokeMs[kPromptKeystrokes] = {450, 570, 670, 800, 890, 1090};

void BootToCommandLine(Machine& machine) {
    PowerOn(machine);
    Write(machine, kSessionToPrompt);
    Write(machine, kDirHeader);
    Write(machine, kDirEntriesToPrompt);
}

void BootToDosPrompt(Machine& machine) {
    BootToCommandLine(machine);
    Write(machine, kPromptCommand);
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

void ReturnToPrompt(Machine& machine) {
    FlushKeys(machine);
    machine.dos.runtime.pendingScan = 0;
    machine.dos.breakPending = 0;
    Write(machine, kPromptAgain);
}

Command RunCommandLine(Machine& machine, const uint8_t* text, uint8_t length) {
    const Command command = ParseCommand(text, length);
    switch (command) {
        case Command::Empty:
            Write(machine, kPrompt);
            return command;
        case Command::Intro:
        case Command::Exit:
            return command;
        case Command::Dir:
            Write(machine, kDirHeader);
            Write(machine, kDirEntriesToPrompt);
            return command;
        case Command::DirNotFound:
            Write(machine, kDirHeader);
            Write(machine, kFileNotFound);
            break;
        case Command::TypeReadme:
            TypeFile(machine, kReadmeTxt, kReadmeTxtBytes);
            break;
        case Command::TypeNotFound:
            Write(machine, kFileNotFound);
            break;
        case Command::TypeNoName:
            Write(machine, kParameterMissing);
            break;
        case Command::Cls:
            // The prompt comes back on the top row, with no blank line.
            Write(machine, kClearScreen);
            Write(machine, kPrompt);
            return command;
        case Command::Ver:
            Write(machine, kVersion);
            break;
        case Command::Bad:
            Write(machine, kBadCommand);
            break;
    }
    Write(machine, kPromptAgain);
    return command;
}

uint8_t CommandPrompt(Machine& machine, Host& host, void (*program)(), uint8_t lastExitCode, Tracer* tracer) {
    ReturnToPrompt(machine);
    CommandLine line{};
    for (;;) {
        uint16_t word = 0;
        const bool broken = machine.dos.breakPending != 0;
        if (!broken && !PopKey(machine, word)) {
            if (!host.AwaitKey(machine)) {
                return lastExitCode;
            }
            continue;
        }
        if (broken || IsCtrlC(word)) {
            machine.dos.breakPending = 0;
            BreakLine(machine, line);
            Write(machine, kPromptAgain);
            continue;
        }
        if (EditLine(machine, line, word) != LineEvent::Entered) {
            continue;
        }
        const Command command = RunCommandLine(machine, line.text, line.length);
        BeginLine(line);
        if (command == Command::Exit) {
            return lastExitCode;
        }
        if (command == Command::Intro) {
            if (!RunAgain(machine, host, program, tracer, lastExitCode)) {
                return lastExitCode;
            }
            ReturnToPrompt(machine);
        }
    }
}

uint8_t RunFromPrompt(Machine& machine, Host& host, void (*program)(), bool exitAtEnd) {
    if (!TypeCommand(machine, host)) {
        return 255;
    }
    const RunResult result = RunProgram(machine, host, nullptr, program);
    if (result.end != RunEnd::Program || exitAtEnd) {
        return result.exitCode;
    }
    return CommandPrompt(machine, host, program, result.exitCode);
}

}  // namespace pc
