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

// The word from `at` up to the next blank.
struct Span {
    const uint8_t* text;
    uint8_t length;
};

Span NextWord(const uint8_t* text, uint8_t length, uint8_t& at) {
    while (at < length && IsBlank(text[at])) ++at;
    const uint8_t start = at;
    while (at < length && !IsBlank(text[at])) ++at;
    return Span{text + start, static_cast<uint8_t>(at - start)};
}

bool Is(Span word, const char* name) {
    const size_t length = strlen(name);
    if (word.length != length) return false;
    for (uint8_t i = 0; i < word.length; ++i) {
        if (Upper(word.text[i]) != static_cast<uint8_t>(name[i])) return false;
    }
    return true;
}

bool StartsWith(Span word, const char* prefix) {
    const size_t length = strlen(prefix);
    return word.length >= length && Is(Span{word.text, static_cast<uint8_t>(length)}, prefix);
}

Span Drop(Span word, uint8_t count) { return Span{word.text + count, static_cast<uint8_t>(word.length - count)}; }

// A path as it names something in C:\INTRO, the current directory: the
// drive and the directory, if given, taken off.
Span InThisDirectory(Span path) {
    if (StartsWith(path, "C:")) path = Drop(path, 2);
    if (StartsWith(path, "\\INTRO\\")) {
        path = Drop(path, 7);
    } else if (StartsWith(path, ".\\")) {
        path = Drop(path, 2);
    }
    return path;
}

bool NamesThisDirectory(Span path) {
    if (Is(path, "\\INTRO") || Is(path, "C:\\INTRO") || Is(path, "C:\\INTRO\\")) return true;
    const Span name = InThisDirectory(path);
    return name.length == 0 || Is(name, ".") || Is(name, "*.*");
}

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
        case '\b':
            TakeBack(machine, line);
            return LineEvent::Editing;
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

Command ParseCommand(const uint8_t* text, uint8_t length) {
    uint8_t at = 0;
    const Span word = NextWord(text, length, at);
    const Span argument = NextWord(text, length, at);
    if (word.length == 0) return Command::Empty;
    const Span program = InThisDirectory(word);
    if (Is(program, "INTRO") || Is(program, "INTRO.EXE")) return Command::Intro;
    if (Is(word, "DIR")) {
        return argument.length == 0 || NamesThisDirectory(argument) ? Command::Dir : Command::DirNotFound;
    }
    if (Is(word, "TYPE")) {
        if (argument.length == 0) return Command::TypeNoName;
        return Is(InThisDirectory(argument), "README.TXT") ? Command::TypeReadme : Command::TypeNotFound;
    }
    if (Is(word, "CLS")) return Command::Cls;
    if (Is(word, "VER")) return Command::Ver;
    if (Is(word, "EXIT")) return Command::Exit;
    return Command::Bad;
}

void TypedFileName(const uint8_t* text, uint8_t length, const uint8_t*& name, uint8_t& nameLength) {
    uint8_t at = 0;
    NextWord(text, length, at);
    const Span file = InThisDirectory(NextWord(text, length, at));
    name = file.text;
    nameLength = file.length;
}

}  // namespace pc
