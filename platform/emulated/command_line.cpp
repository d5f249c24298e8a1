// The prompt's line editor and the reading of its lines. The echo goes
// through the console device as DOS's does, so it takes the colours the
// console has and wraps at the screen's edge; taking back a character on
// the row below the one it was typed on steps the cursor back up itself,
// which the console's BS never does.
#include "platform/emulated/command_line.h"

#include <string.h>

#include "platform/emulated/keyboard.h"

namespace pc {

namespace {

constexpr uint8_t kBell = 0x07;

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

void Echo(Machine& machine, const uint8_t* bytes, uint16_t length) { ConsoleWrite(machine, bytes, length); }

void Echo(Machine& machine, uint8_t byte) { ConsoleWrite(machine, &byte, 1); }

// Blanks out the character before the cursor and leaves the cursor on it,
// going back to the end of the row above when the cursor is at column 0
// (the line wrapped there).
void EraseBack(Machine& machine) {
    TextScreen& text = machine.text;
    if (text.cursorColumn > 0) {
        static constexpr uint8_t kRubOut[] = {'\b', ' ', '\b'};
        Echo(machine, kRubOut, sizeof kRubOut);
        return;
    }
    if (text.cursorRow == 0) {
        return;
    }
    // The blank goes through the console, which paints it into the frame
    // in mode 13h, and wraps the cursor back down; it is put back on it.
    const uint8_t row = static_cast<uint8_t>(text.cursorRow - 1);
    const uint8_t column = static_cast<uint8_t>(text.columns - 1);
    text.cursorRow = row;
    text.cursorColumn = column;
    Echo(machine, ' ');
    text.cursorRow = row;
    text.cursorColumn = column;
}

void Append(Machine& machine, CommandLine& line, uint8_t character) {
    if (line.length == kCommandLineMax) {
        Echo(machine, kBell);
        return;
    }
    line.text[line.length++] = character;
    Echo(machine, character);
}

void TakeBack(Machine& machine, CommandLine& line) {
    if (line.length == 0) return;
    --line.length;
    EraseBack(machine);
}

// The template's characters from the line's length on, up to `count`.
void CopyTemplate(Machine& machine, CommandLine& line, uint8_t count) {
    while (count-- > 0 && line.length < line.templateLength && line.length < kCommandLineMax) {
        Append(machine, line, line.template_[line.length]);
    }
}

// A character that ends the name of a built-in command: DOS's delimiters
// and the characters that begin a switch or a path.
bool EndsName(uint8_t c) { return IsBlank(c) || (c != 0 && strchr("./\\+=;,\"[]<>|", c) != nullptr); }

// A character that ends a program's name.
bool EndsProgram(uint8_t c) { return IsBlank(c) || (c != 0 && strchr("/+=;,<>|", c) != nullptr); }

bool IsLetter(uint8_t c) { return (Upper(c) >= 'A' && Upper(c) <= 'Z'); }

struct BuiltIn {
    const char* name;
    Command command;
};

constexpr BuiltIn kBuiltIns[] = {
    {"CD", Command::Cd},       {"CHDIR", Command::Cd},      {"CLS", Command::Cls},   {"DATE", Command::Date},
    {"DIR", Command::Dir},     {"ECHO", Command::Echo},     {"EXIT", Command::Exit}, {"PATH", Command::Path},
    {"PAUSE", Command::Pause}, {"PROMPT", Command::Prompt}, {"REM", Command::Rem},   {"SET", Command::Set},
    {"TIME", Command::Time},   {"TYPE", Command::Type},     {"VER", Command::Ver},   {"VOL", Command::Vol},
};

}  // namespace

void BeginLine(CommandLine& line) { line.length = 0; }

bool IsCtrlC(uint16_t keyWord) { return (keyWord & 0xFF) == 0x03; }

LineEvent EditLine(Machine& machine, CommandLine& line, uint16_t keyWord) {
    const uint8_t character = static_cast<uint8_t>(keyWord & 0xFF);
    const uint8_t scanCode = static_cast<uint8_t>(keyWord >> 8);
    // DOS reads the keyboard with the standard call: the grey keys' E0h is
    // 00h there, and the enhanced keys' fill-in F0h is no character.
    const bool extended = character == 0 || (character == 0xE0 && scanCode != 0);
    if (extended) {
        if (scanCode == scan::kF1 || scanCode == scan::kRight) {
            CopyTemplate(machine, line, 1);
        } else if (scanCode == scan::kF1 + 2) {  // F3
            CopyTemplate(machine, line, kCommandLineMax);
        } else if (scanCode == scan::kLeft) {
            TakeBack(machine, line);
        }
        return LineEvent::Editing;
    }
    if (character == 0xF0 && scanCode != 0) {
        return LineEvent::Editing;
    }
    switch (character) {
        case '\r': {
            static constexpr uint8_t kLineEnd[] = {'\r', '\n'};
            Echo(machine, kLineEnd, sizeof kLineEnd);
            memcpy(line.template_, line.text, line.length);
            line.templateLength = line.length;
            return LineEvent::Entered;
        }
        case '\b': TakeBack(machine, line); return LineEvent::Editing;
        case 0x1B:
            while (line.length > 0) TakeBack(machine, line);
            return LineEvent::Editing;
        default:
            if (character >= 0x20 && character != 0x7F && character != 0xFF) {
                Append(machine, line, character);
            }
            return LineEvent::Editing;
    }
}

void BreakLine(Machine& machine, CommandLine& line) {
    static constexpr uint8_t kBreakEcho[] = {'^', 'C', '\r', '\n'};
    Echo(machine, kBreakEcho, sizeof kBreakEcho);
    BeginLine(line);
}

ParsedLine ParseCommand(const uint8_t* text, uint8_t length) {
    uint8_t at = 0;
    while (at < length && IsBlank(text[at])) ++at;
    ParsedLine parsed{Command::Empty, at, 0, at};
    if (at == length) return parsed;
    // A drive: a letter and a colon, nothing more in the word.
    if (at + 1 < length && IsLetter(text[at]) && text[at + 1] == ':' && (at + 2 == length || IsBlank(text[at + 2]))) {
        parsed.command = Command::Drive;
        parsed.wordLength = 2;
        parsed.argumentStart = static_cast<uint8_t>(at + 2);
        return parsed;
    }
    uint8_t end = at;
    while (end < length && IsLetter(text[end])) ++end;
    if (end == length || EndsName(text[end])) {
        for (const BuiltIn& builtIn : kBuiltIns) {
            const size_t nameLength = strlen(builtIn.name);
            if (nameLength != static_cast<size_t>(end - at)) continue;
            uint8_t i = 0;
            while (i < nameLength && Upper(text[at + i]) == static_cast<uint8_t>(builtIn.name[i])) ++i;
            if (i == nameLength) {
                parsed.command = builtIn.command;
                parsed.wordLength = static_cast<uint8_t>(end - at);
                parsed.argumentStart = end;
                return parsed;
            }
        }
    }
    end = at;
    while (end < length && !EndsProgram(text[end])) ++end;
    if (end == at) ++end;  // a line that begins with a switch is a name DOS cannot find
    parsed.command = Command::Program;
    parsed.wordLength = static_cast<uint8_t>(end - at);
    parsed.argumentStart = end;
    return parsed;
}

}  // namespace pc
