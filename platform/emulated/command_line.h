// COMMAND.COM's side of the prompt, without a host: the line editor that
// DOS's buffered keyboard input gives it (echo, Backspace, Esc, the F1/F3
// template of the last line, Ctrl-C), and the reading of a finished line as
// one of the commands this session knows. Both act on the machine's console
// only, so a table of keys and lines drives them directly.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace pc {

// DOS's buffered input takes 128 bytes with the closing CR: 127 characters.
constexpr uint8_t kCommandLineMax = 127;

struct CommandLine {
    uint8_t text[kCommandLineMax];  // the line being typed
    uint8_t length;
    uint8_t template_[kCommandLineMax];  // the last line entered, for F1 and F3
    uint8_t templateLength;
};

enum class LineEvent : uint8_t {
    Editing,  // the key was taken (or refused); the line goes on
    Entered,  // Enter: the line is complete, its CR LF echoed
};

// A fresh, empty line; the template is kept.
void BeginLine(CommandLine& line);

// One key from the type-ahead buffer (its keyboard word), as DOS's buffered
// input reads it: printable characters (20h-FEh) are echoed at the cursor
// in the console's colours while the line has room (past 127 the BIOS
// beeps and drops them); Backspace and Left take back the last character,
// never past the start; Esc takes back the whole line; F1 and Right copy
// the template's next character, F3 the rest of it; Enter ends the line
// and makes it the template. Other keys are ignored. Ctrl-C (03h) is not
// a key here: see BreakLine.
LineEvent EditLine(Machine& machine, CommandLine& line, uint16_t keyWord);

// Ctrl-C or Ctrl-Break while the line is typed: "^C" and a line end are
// echoed and the line is dropped (the template stays).
void BreakLine(Machine& machine, CommandLine& line);

// True for the keyboard word of Ctrl-C.
bool IsCtrlC(uint16_t keyWord);

// What a line asks for: one of COMMAND.COM's own commands, a drive to
// change to, or a program to look for.
enum class Command : uint8_t {
    Empty,    // nothing but blanks
    Program,  // anything else: a program's name, with or without a path
    Drive,    // a drive letter and a colon alone: C:, A:, ...
    Cd,       // CD and CHDIR
    Cls,
    Date,
    Dir,
    Echo,
    Exit,
    Path,
    Pause,
    Prompt,
    Rem,
    Set,
    Time,
    Type,
    Ver,
    Vol,
};

struct ParsedLine {
    Command command;
    uint8_t wordStart;  // the command word (a drive, a program's name)
    uint8_t wordLength;
    uint8_t argumentStart;  // what follows it, the separator included
};

// How COMMAND.COM reads a line: blanks before the command word are
// skipped; the name of one of its own commands ends at a blank or at any
// character a name cannot go on with (so CD.., CD\, DIR/W and ECHO. are
// commands with their arguments), and is case-insensitive; a program's
// name runs to a blank or a switch.
ParsedLine ParseCommand(const uint8_t* text, uint8_t length);

}  // namespace pc
