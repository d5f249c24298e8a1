// The DOS session around the program: the screen COMMAND.COM shows when the
// program is started, the command typed at its prompt, and the prompt it
// comes back to when the program ends, where COMMAND.COM's commands can be
// typed. The headless recorder starts from the finished screen at once
// (BootToDosPrompt in machine.h); the hosts on the real clock let the
// command be typed, the return be seen and the prompt be used.
#pragma once

#include <stdint.h>

#include "platform/emulated/command_line.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace pc {

// The command typed at the prompt and when each of its keys lands, in ms
// after the prompt appears: its characters, then Enter. About a second in
// all, at a person's pace.
constexpr char kPromptCommand[] = "intro";
constexpr uint8_t kPromptKeystrokes = sizeof kPromptCommand;  // the characters and Enter
extern const uint16_t kPromptKeystrokeMs[kPromptKeystrokes];

// The stored intro's C:\INTRO\README.TXT, byte for byte (README.TXT beside
// this file, built in by the build).
extern const uint8_t kReadmeTxt[];
extern const uint16_t kReadmeTxtBytes;

// Power-on and the session up to the prompt, the cursor after "C:\INTRO>"
// with nothing typed yet; `folder` is C:\INTRO's contents (null: the stored
// intro's), which its DIR lists.
void BootToCommandLine(Machine& machine, const DiskDirectory* folder = nullptr);

// Types kPromptCommand at that prompt on the host's clock, echoes Enter and
// empties the keyboard buffer (COMMAND.COM has read the line): the screen is
// then BootToDosPrompt's. False when the host let the session go (window
// closed, a signal) before Enter.
bool TypeCommand(Machine& machine, Host& host);

// COMMAND.COM's prompt after a program: its blank line and the prompt,
// written through the console in whatever mode the program left; the
// program's runtime, with any key typed ahead during it, is gone.
void ReturnToPrompt(Machine& machine, Host& host);

// What the session does after a line.
enum class LineOutcome : uint8_t {
    Prompt,  // the line is done, the next prompt shown (unless ECHO OFF)
    Intro,   // INTRO was found: the session runs it
    Exit,    // EXIT
    LetGo,   // the host let the session go while the line waited for a key
};

// The shell's own work for a line entered at the prompt, with DOS 6.2's
// output and messages, then the next prompt: its built-in commands (CD,
// CLS, DATE, DIR, ECHO, PATH, PAUSE, PROMPT, REM, SET, TIME, TYPE, VER,
// VOL), a drive letter, and the search for a program. Keys a command waits
// for (DIR /P's, DATE's answer, Abort, Retry, Fail) are read through the
// host. Intro and Exit write nothing: the session carries them out.
LineOutcome RunCommandLine(Machine& machine, Host& host, const uint8_t* text, uint8_t length);

// The prompt after the first run, until EXIT: lines are read and carried
// out, and INTRO runs `program` again from StartProcess, traced to `tracer`
// when one is given. Returns the exit code of the last run (`lastExitCode`
// until one runs again) at EXIT or when the host lets the session go at
// the prompt; 255 when it lets a run go.
uint8_t CommandPrompt(Machine& machine, Host& host, void (*program)(), uint8_t lastExitCode, Tracer* tracer = nullptr);

// The whole session of a player on the real clock: the command typed, the
// program run, then (unless `exitAtEnd`, or the host let the run go) the
// prompt until EXIT. Returns the exit code of the last run; 255 when the
// host let the session go before the program started or during a run.
uint8_t RunFromPrompt(Machine& machine, Host& host, void (*program)(), bool exitAtEnd);

}  // namespace pc
