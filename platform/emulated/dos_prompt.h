// The DOS session around the program: the screen COMMAND.COM shows when the
// program is started, the command typed at its prompt, and the prompt it
// comes back to when the program ends. The headless recorder starts from
// the finished screen at once (BootToDosPrompt in machine.h); the hosts on
// the real clock let the command be typed and the return be seen.
#pragma once

#include <stdint.h>

#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace pc {

// The command typed at the prompt and when each of its keys lands, in ms
// after the prompt appears: its characters, then Enter. About a second in
// all, at a person's pace.
constexpr char kPromptCommand[] = "intro";
constexpr uint8_t kPromptKeystrokes = sizeof kPromptCommand;  // the characters and Enter
extern const uint16_t kPromptKeystrokeMs[kPromptKeystrokes];

// Power-on and the session up to the prompt, the cursor after "C:\INTRO>"
// with nothing typed yet.
void BootToCommandLine(Machine& machine);

// Types kPromptCommand at that prompt on the host's clock, echoes Enter and
// empties the keyboard buffer (COMMAND.COM has read the line): the screen is
// then BootToDosPrompt's. False when the host let the session go (window
// closed, a signal) before Enter.
bool TypeCommand(Machine& machine, Host& host);

// After the program has ended: COMMAND.COM's blank line and prompt, written
// through the console in whatever mode the program left, then a wait for a
// key (or the host's end). Keys typed ahead during the program are dropped,
// so the prompt stays until a fresh key.
void ReturnToPrompt(Machine& machine, Host& host);

// The whole session of a player on the real clock: the command typed, the
// program run, then (unless `exitAtEnd`, or the host let the run go) the
// prompt until a key. Returns the program's exit code; 255 when the host
// let the session go before the program started.
uint8_t RunFromPrompt(Machine& machine, Host& host, void (*program)(), bool exitAtEnd);

}  // namespace pc
