// The DOS session the intro is started from: the screen of a DOS 6.2 era
// session (its DIR with the volume serial number line and thousands
// separators), the command typed at the prompt, the prompt that comes back
// after the program, and COMMAND.COM's commands there, with DOS 6.2's own
// messages and layouts.
#include "platform/emulated/dos_prompt.h"

#include <string.h>

#include "platform/emulated/dos_disk.h"
#include "platform/emulated/dos_shell.h"

namespace pc {

namespace {

// Everything up to the prompt the intro is started from; DIR's output
// follows, from the disk.
constexpr char kSessionToPrompt[] =
    "\r\n"
    "Starting DOS...\r\n"
    "\r\n"
    "HIMEM is testing extended memory...done.\r\n"
    "\r\n"
    "C:\\>cd \\intro\r\n"
    "\r\n"
    "C:\\INTRO>dir\r\n";

constexpr char kVersion[] = "\r\nMS-DOS Version 6.20\r\n";
constexpr char kClearScreen[] = "\x1B[2J";  // CLS through the ANSI driver
constexpr char kPressAnyKey[] = "Press any key to continue . . .";
constexpr char kBreakEcho[] = "^C\r\n";

constexpr uint8_t kEnterEcho[] = {'\r', '\n'};

void Write(Machine& machine, const char* text, uint16_t length) {
    ConsoleWrite(machine, reinterpret_cast<const uint8_t*>(text), length);
}

template <uint16_t N>
void Write(Machine& machine, const char (&text)[N]) {
    Write(machine, text, N - 1);
}

void WriteText(Machine& machine, const char* text) { Write(machine, text, static_cast<uint16_t>(strlen(text))); }

// Part of a line: its bytes and how many.
struct Span {
    const uint8_t* text = nullptr;
    uint8_t length = 0;
};

void WriteSpan(Machine& machine, Span span) { ConsoleWrite(machine, span.text, span.length); }

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

Span Trim(Span span) {
    while (span.length > 0 && IsBlank(span.text[0])) {
        ++span.text;
        --span.length;
    }
    while (span.length > 0 && IsBlank(span.text[span.length - 1])) --span.length;
    return span;
}

bool Is(Span word, const char* name) {
    if (word.length != strlen(name)) return false;
    for (uint8_t i = 0; i < word.length; ++i) {
        if (Upper(word.text[i]) != static_cast<uint8_t>(name[i])) return false;
    }
    return true;
}

// The next of a command's parameters from `at`: a run up to a blank, or a
// switch, which begins at its '/' and runs to the next blank or '/'.
Span NextParameter(Span line, uint8_t& at) {
    while (at < line.length && IsBlank(line.text[at])) ++at;
    const uint8_t start = at;
    if (at < line.length && line.text[at] == '/') ++at;
    while (at < line.length && !IsBlank(line.text[at]) && line.text[at] != '/') ++at;
    return Span{line.text + start, static_cast<uint8_t>(at - start)};
}

// A number in decimal, right-aligned in `width` characters with `pad`,
// with thousands separators when `grouped`. `out` takes 16 bytes.
void Number(char* out, uint32_t value, uint8_t width, char pad, bool grouped = false) {
    char digits[16];
    uint8_t length = 0;
    do {
        if (grouped && length % 4 == 3) digits[length++] = ',';
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    uint8_t at = 0;
    while (at + length < width) out[at++] = pad;
    while (length > 0) out[at++] = digits[--length];
    out[at] = 0;
}

// ---- Keys -------------------------------------------------------------

enum class Key : uint8_t {
    Typed,  // a key, its word given
    Break,  // Ctrl-C or Ctrl-Break
    Gone,   // the host let the session go
};

// The next key the shell reads, waiting for one.
Key ReadKey(Machine& machine, Host& host, uint16_t& word) {
    for (;;) {
        if (machine.dos.breakPending != 0) {
            machine.dos.breakPending = 0;
            return Key::Break;
        }
        if (PopKey(machine, word)) return IsCtrlC(word) ? Key::Break : Key::Typed;
        if (!host.AwaitKey(machine)) return Key::Gone;
    }
}

// A line typed in answer to a question (DATE's, TIME's), with the line
// editor; its own, with no template. Key::Break after "^C".
Key ReadLine(Machine& machine, Host& host, CommandLine& line) {
    line = CommandLine{};
    for (;;) {
        uint16_t word = 0;
        const Key key = ReadKey(machine, host, word);
        if (key == Key::Break) BreakLine(machine, line);
        if (key != Key::Typed) return key;
        if (EditLine(machine, line, word) == LineEvent::Entered) return Key::Typed;
    }
}

// PAUSE's message and its wait: a key goes on, Ctrl-C ends the command.
Key Pause(Machine& machine, Host& host) {
    Write(machine, kPressAnyKey);
    uint16_t word = 0;
    const Key key = ReadKey(machine, host, word);
    if (key == Key::Break) Write(machine, kBreakEcho);
    if (key == Key::Typed) Write(machine, "\r\n");
    return key;
}

// ---- The prompt -------------------------------------------------------

constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// One zero-padded field of a date or a time, after its separator.
void AppendField(char* text, const char* separator, uint32_t value, uint8_t width) {
    char part[16];
    Number(part, value, width, '0');
    strcat(text, separator);
    strcat(text, part);
}

// "Mon 01-04-2027", as DATE and $d give it.
void WriteDate(Machine& machine, const DosDateTime& now) {
    char text[24];
    strcpy(text, kDayNames[DayOfWeek(now)]);
    AppendField(text, " ", now.month, 2);
    AppendField(text, "-", now.day, 2);
    AppendField(text, "-", now.year, 4);
    WriteText(machine, text);
}

// h:mm:ss.cc, the hour blank-padded: 24-hour for $t, 12-hour for TIME.
void WriteTime(Machine& machine, const DosDateTime& now, bool twelveHour) {
    uint8_t hour = now.hour;
    if (twelveHour) {
        hour = static_cast<uint8_t>(hour % 12 == 0 ? 12 : hour % 12);
    }
    char text[24];
    Number(text, hour, 2, ' ');
    AppendField(text, ":", now.minute, 2);
    AppendField(text, ":", now.second, 2);
    AppendField(text, ".", now.hundredths, 2);
    if (twelveHour) strcat(text, now.hour < 12 ? "a" : "p");
    WriteText(machine, text);
}

bool DriveExists(uint8_t drive) { return drive <= kDriveC; }

// $p: the current drive and directory. A floppy drive made current by
// Fail has no directory that can be read.
void WriteCurrentDirectory(Machine& machine) {
    if (machine.shell.drive != kDriveC) {
        Write(machine, "Current drive is no longer valid");
        return;
    }
    WriteText(machine, DirectoryOn(machine, machine.shell.directory).path);
}

// The prompt as PROMPT's $ codes make it; without PROMPT, DOS's own, $n$g.
void WritePrompt(Machine& machine, uint64_t nowNs) {
    uint8_t length = 0;
    const uint8_t* prompt = FindVariable(machine.shell, "PROMPT", length);
    static const uint8_t kDefault[] = {'$', 'n', '$', 'g'};
    if (prompt == nullptr) {
        prompt = kDefault;
        length = sizeof kDefault;
    }
    for (uint8_t i = 0; i < length; ++i) {
        if (prompt[i] != '$') {
            ConsoleWrite(machine, prompt + i, 1);
            continue;
        }
        if (++i == length) break;
        switch (Upper(prompt[i])) {
            case 'P': WriteCurrentDirectory(machine); break;
            case 'N': {
                const char drive[] = {static_cast<char>('A' + machine.shell.drive), 0};
                WriteText(machine, drive);
                break;
            }
            case 'G': Write(machine, ">"); break;
            case 'L': Write(machine, "<"); break;
            case 'B': Write(machine, "|"); break;
            case 'Q': Write(machine, "="); break;
            case '$': Write(machine, "$"); break;
            case '_': Write(machine, "\r\n"); break;
            case 'E': Write(machine, "\x1B"); break;
            case 'H': Write(machine, "\b \b"); break;
            case 'T': WriteTime(machine, ReadDosClock(machine, nowNs), false); break;
            case 'D': WriteDate(machine, ReadDosClock(machine, nowNs)); break;
            case 'V': Write(machine, "MS-DOS Version 6.20"); break;
            default: break;  // DOS ignores codes it does not know
        }
    }
}

// COMMAND.COM's return after a command or a program: a blank line, then
// the prompt again; with ECHO OFF neither.
void PromptAgain(Machine& machine, uint64_t nowNs) {
    if (machine.shell.echoOff != 0) return;
    Write(machine, "\r\n");
    WritePrompt(machine, nowNs);
}

// ---- Drives -----------------------------------------------------------

// A path's drive: the one it names ("A:...") or the current one. `path`
// is left after the colon.
uint8_t TakeDrive(Machine& machine, Span& path) {
    if (path.length >= 2 && path.text[1] == ':') {
        const uint8_t letter = Upper(path.text[0]);
        path.text += 2;
        path.length = static_cast<uint8_t>(path.length - 2);
        return letter >= 'A' && letter <= 'Z' ? static_cast<uint8_t>(letter - 'A') : 0xFF;
    }
    return machine.shell.drive;
}

enum class Answer : uint8_t { Abort, Retry, Fail, Gone };

// DOS's critical error for an empty floppy drive, and the answer typed:
// A, R or F, either case, echoed; other keys are not taken. Ctrl-C aborts.
Answer NotReady(Machine& machine, Host& host, uint8_t drive) {
    const char letter[] = {static_cast<char>('A' + drive), 0};
    Write(machine, "\r\nNot ready reading drive ");
    WriteText(machine, letter);
    Write(machine, "\r\nAbort, Retry, Fail?");
    for (;;) {
        uint16_t word = 0;
        const Key key = ReadKey(machine, host, word);
        if (key == Key::Gone) return Answer::Gone;
        if (key == Key::Break) {
            Write(machine, kBreakEcho);
            return Answer::Abort;
        }
        const uint8_t typed = static_cast<uint8_t>(word & 0xFF);
        const Answer answer = Upper(typed) == 'A'   ? Answer::Abort
                              : Upper(typed) == 'R' ? Answer::Retry
                              : Upper(typed) == 'F' ? Answer::Fail
                                                    : Answer::Gone;
        if (answer == Answer::Gone) continue;
        ConsoleWrite(machine, &typed, 1);
        Write(machine, "\r\n");
        return answer;
    }
}

// Asks again for as long as Retry is the answer: the drive never becomes
// ready.
Answer DriveNotReady(Machine& machine, Host& host, uint8_t drive) {
    for (;;) {
        const Answer answer = NotReady(machine, host, drive);
        if (answer != Answer::Retry) return answer;
    }
}

// What a command that reads `drive` meets there: true for drive C. Else
// the error is shown (and for a floppy drive answered); `gone` when the
// host let the session go meanwhile.
bool ReachDrive(Machine& machine, Host& host, uint8_t drive, bool& gone) {
    if (drive == kDriveC) return true;
    if (!DriveExists(drive)) {
        Write(machine, "Invalid drive specification\r\n");
        return false;
    }
    gone = DriveNotReady(machine, host, drive) == Answer::Gone;
    return false;
}

// ---- Names on the disk ------------------------------------------------

const DiskEntry* FindEntry(const Machine& machine, uint8_t directory, const FcbName& name) {
    const DiskDirectory& listed = DirectoryOn(machine, directory);
    for (uint8_t i = 0; i < listed.count; ++i) {
        if (Matches(name, listed.entries[i])) return &listed.entries[i];
    }
    return nullptr;
}

bool HasWildcard(const FcbName& name) {
    for (char c : name.characters) {
        if (c == '?') return true;
    }
    return false;
}

// A path split at its last backslash: the directory (from `from`) and the
// name after it, empty when the path ends there.
bool SplitPath(uint8_t from, Span path, CanonicalPath& directory, Span& name) {
    uint8_t slash = path.length;
    while (slash > 0 && path.text[slash - 1] != '\\') --slash;
    name = Span{path.text + slash, static_cast<uint8_t>(path.length - slash)};
    // "\NAME" is in the root: keep its backslash as the directory part.
    const uint8_t directoryLength = slash > 1 ? static_cast<uint8_t>(slash - 1) : slash;
    return Canonicalize(from, path.text, directoryLength, directory);
}

// ---- DIR --------------------------------------------------------------

struct DirOptions {
    bool wide, pause, bare, lower;
};

// DIR's output a line at a time; with /P it stops when the screen is full
// (a row kept for the message) until a key is typed.
struct Pager {
    Machine& machine;
    Host* host;  // none when nothing waits (the start-up screen)
    bool pausing;
    const char* path;
    uint8_t lines;
    Key end;  // Key::Typed while the listing goes on
};

bool Line(Pager& pager, const char* text) {
    Machine& machine = pager.machine;
    if (pager.pausing && pager.host != nullptr && pager.lines + 1 >= machine.text.rows) {
        pager.end = Pause(machine, *pager.host);
        if (pager.end != Key::Typed) return false;
        Write(machine, "\r\n(continuing ");
        WriteText(machine, pager.path);
        Write(machine, ")\r\n");
        pager.lines = 2;
    }
    WriteText(machine, text);
    Write(machine, "\r\n");
    ++pager.lines;
    return true;
}

void Lower(char* text, bool lower) {
    for (; lower && *text != 0; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

void Pad(char* text, size_t width) {
    size_t length = strlen(text);
    while (length < width) text[length++] = ' ';
    text[length] = 0;
}

bool VolumeLines(Pager& pager) {
    char serial[40] = " Volume Serial Number is ";
    strcat(serial, kVolumeSerial);
    return Line(pager, "") && Line(pager, " Volume in drive C has no label") && Line(pager, serial);
}

// The listing of `directory`'s entries that match `pattern`, after the
// header (but for /B); "File not found" when none does.
bool ListDirectory(Pager& pager, uint8_t directory, const FcbName& pattern, const DirOptions& options) {
    const DiskDirectory& listed = DirectoryOn(pager.machine, directory);
    if (!options.bare) {
        char header[kMaxPath + 16] = " Directory of ";
        strcat(header, listed.path);
        if (!VolumeLines(pager) || !Line(pager, header) || !Line(pager, "")) return false;
    }
    const uint8_t perRow = options.wide ? static_cast<uint8_t>(pager.machine.text.columns / 16) : 1;
    char row[96] = "";
    uint8_t inRow = 0;
    uint32_t files = 0, bytes = 0;
    for (uint8_t i = 0; i < listed.count; ++i) {
        const DiskEntry& entry = listed.entries[i];
        if (!Matches(pattern, entry)) continue;
        ++files;
        bytes += entry.bytes;
        const bool isDirectory = entry.directory != kNotADirectory;
        char name[13];
        DottedName(entry, name);
        Lower(name, options.lower);
        if (options.bare) {
            if (strcmp(entry.name, ".") != 0 && strcmp(entry.name, "..") != 0 && !Line(pager, name)) return false;
            continue;
        }
        if (options.wide) {
            if (inRow > 0) Pad(row, 16u * inRow);
            if (isDirectory) strcat(row, "[");
            strcat(row, name);
            if (isDirectory) strcat(row, "]");
            if (++inRow == perRow) {
                if (!Line(pager, row)) return false;
                row[0] = 0;
                inRow = 0;
            }
            continue;
        }
        char line[64];
        strcpy(line, entry.name);
        Pad(line, 9);
        strcat(line, entry.extension);
        Pad(line, 12);
        Lower(line, options.lower);
        if (isDirectory) {
            strcat(line, " <DIR>        ");
        } else {
            char size[16];
            Number(size, entry.bytes, 14, ' ', true);
            strcat(line, size);
        }
        strcat(line, " ");
        strcat(line, entry.date);
        strcat(line, "  ");
        strcat(line, entry.time);
        if (!Line(pager, line)) return false;
    }
    if (inRow > 0 && !Line(pager, row)) return false;
    if (files == 0) return Line(pager, "File not found");
    if (options.bare) return true;
    char line[64];
    Number(line, files, 9, ' ');
    strcat(line, " file(s)");
    char number[16];
    Number(number, bytes, 15, ' ', true);
    strcat(line, number);
    strcat(line, " bytes");
    if (!Line(pager, line)) return false;
    Number(line, kBytesFree, 32, ' ', true);
    strcat(line, " bytes free");
    return Line(pager, line);
}

FcbName Everything() {
    FcbName all;
    memset(all.characters, '?', sizeof all.characters);
    return all;
}

// DIR [drive:][path][name] [/W] [/P] [/B] [/L]. A path that names a
// directory lists it; a name without an extension stands for NAME.*, and
// one that is only an extension for *.EXT.
bool Dir(Machine& machine, Host& host, Span arguments) {
    DirOptions options{};
    Span path{arguments.text, 0};
    bool havePath = false;
    uint8_t at = 0;
    for (Span parameter = NextParameter(arguments, at); parameter.length > 0;
         parameter = NextParameter(arguments, at)) {
        if (parameter.text[0] == '/') {
            const Span letter{parameter.text + 1, static_cast<uint8_t>(parameter.length - 1)};
            bool* option = Is(letter, "W")   ? &options.wide
                           : Is(letter, "P") ? &options.pause
                           : Is(letter, "B") ? &options.bare
                           : Is(letter, "L") ? &options.lower
                                             : nullptr;
            if (option == nullptr) {
                Write(machine, "Invalid switch - ");
                WriteSpan(machine, parameter);
                Write(machine, "\r\n");
                return true;
            }
            *option = true;
            continue;
        }
        if (havePath) {
            Write(machine, "Too many parameters - ");
            WriteSpan(machine, parameter);
            Write(machine, "\r\n");
            return true;
        }
        path = parameter;
        havePath = true;
    }
    bool gone = false;
    const uint8_t drive = TakeDrive(machine, path);
    if (!ReachDrive(machine, host, drive, gone)) return !gone;

    const uint8_t from = machine.shell.directory;
    CanonicalPath whole;
    uint8_t directory = kNotADirectory;
    FcbName pattern = Everything();
    if (Canonicalize(from, path.text, path.length, whole)) directory = FindDirectory(whole);
    CanonicalPath parent = whole;
    bool named = true;
    if (directory == kNotADirectory) {
        Span name;
        if (!SplitPath(from, path, parent, name)) {
            Write(machine, "Invalid directory\r\n");
            return true;
        }
        // NAME is NAME.*, .EXT is *.EXT.
        uint8_t typed[kCommandLineMax + 2];
        uint8_t length = 0;
        bool dotted = false;
        for (uint8_t i = 0; i < name.length; ++i) dotted |= name.text[i] == '.';
        if (name.length > 0 && name.text[0] == '.') typed[length++] = '*';
        memcpy(typed + length, name.text, name.length);
        length = static_cast<uint8_t>(length + name.length);
        if (!dotted) {
            typed[length++] = '.';
            typed[length++] = '*';
        }
        named = MakeFcbName(typed, length, pattern);
        directory = FindDirectory(parent);
    }
    Pager pager{machine,
                &host,
                options.pause,
                directory != kNotADirectory ? DirectoryOn(machine, directory).path : parent.text,
                0,
                Key::Typed};
    if (directory == kNotADirectory || !named) {
        // The header names the directory as asked for; it has nothing.
        char header[kMaxPath + 16] = " Directory of ";
        strcat(header, parent.text);
        if (options.bare || (VolumeLines(pager) && Line(pager, header) && Line(pager, ""))) {
            Line(pager, "File not found");
        }
    } else {
        ListDirectory(pager, directory, pattern, options);
    }
    return pager.end != Key::Gone;
}

// ---- The other commands -----------------------------------------------

// TYPE stops at a Ctrl-Z, DOS's end of a text file.
void TypeFile(Machine& machine, const uint8_t* bytes, uint32_t length) {
    uint32_t end = 0;
    while (end < length && bytes[end] != 0x1A) ++end;
    ConsoleWrite(machine, bytes, static_cast<uint16_t>(end));
}

bool Type(Machine& machine, Host& host, Span arguments) {
    uint8_t at = 0;
    Span path = NextParameter(arguments, at);
    if (path.length == 0) {
        Write(machine, "Required parameter missing\r\n");
        return true;
    }
    bool gone = false;
    const uint8_t drive = TakeDrive(machine, path);
    if (!ReachDrive(machine, host, drive, gone)) return !gone;
    CanonicalPath directory;
    Span name;
    FcbName fcb;
    const DiskEntry* entry = nullptr;
    if (SplitPath(machine.shell.directory, path, directory, name) && FindDirectory(directory) != kNotADirectory &&
        MakeFcbName(name.text, name.length, fcb) && !HasWildcard(fcb)) {
        entry = FindEntry(machine, FindDirectory(directory), fcb);
    }
    // The programs' bytes are not on this PC to be shown.
    if (entry == nullptr || entry->directory != kNotADirectory || entry->contents == nullptr) {
        Write(machine, "File not found\r\n");
        return true;
    }
    TypeFile(machine, entry->contents, entry->bytes);
    return true;
}

bool Cd(Machine& machine, Host& host, Span arguments) {
    Span path = Trim(arguments);
    bool gone = false;
    const uint8_t drive = TakeDrive(machine, path);
    if (!ReachDrive(machine, host, drive, gone)) return !gone;
    if (path.length == 0) {
        WriteText(machine, DirectoryOn(machine, machine.shell.directory).path);
        Write(machine, "\r\n");
        return true;
    }
    CanonicalPath target;
    const uint8_t directory =
        Canonicalize(machine.shell.directory, path.text, path.length, target) ? FindDirectory(target) : kNotADirectory;
    if (directory == kNotADirectory) {
        Write(machine, "Invalid directory\r\n");
        return true;
    }
    machine.shell.directory = directory;
    return true;
}

// A letter and a colon: drive C stays; a floppy drive is read to be made
// current, and never answers: Abort keeps the drive there was, Fail makes
// the empty drive current.
bool ChangeDrive(Machine& machine, Host& host, uint8_t letter) {
    const uint8_t drive = static_cast<uint8_t>(Upper(letter) - 'A');
    if (!DriveExists(drive)) {
        Write(machine, "Invalid drive specification\r\n");
        return true;
    }
    if (drive == kDriveC || drive == machine.shell.drive) {
        machine.shell.drive = drive;
        return true;
    }
    const Answer answer = DriveNotReady(machine, host, drive);
    if (answer == Answer::Fail) machine.shell.drive = drive;
    return answer != Answer::Gone;
}

bool Vol(Machine& machine, Host& host, Span arguments) {
    Span path = Trim(arguments);
    bool gone = false;
    const uint8_t drive = TakeDrive(machine, path);
    if (path.length != 0) {
        Write(machine, "Invalid drive specification\r\n");
        return true;
    }
    if (!ReachDrive(machine, host, drive, gone)) return !gone;
    Pager pager{machine, nullptr, false, "", 0, Key::Typed};
    VolumeLines(pager);
    return true;
}

// ECHO, ECHO ON, ECHO OFF, ECHO text; ECHO. is an empty line. The first
// character after the name only ends it.
void Echo(Machine& machine, Span arguments) {
    const bool dot = arguments.length > 0 && arguments.text[0] == '.';
    const Span text =
        arguments.length > 0 ? Span{arguments.text + 1, static_cast<uint8_t>(arguments.length - 1)} : arguments;
    const Span word = Trim(text);
    if (!dot && word.length == 0) {
        WriteText(machine, machine.shell.echoOff != 0 ? "ECHO is off\r\n" : "ECHO is on\r\n");
    } else if (!dot && Is(word, "ON")) {
        machine.shell.echoOff = 0;
    } else if (!dot && Is(word, "OFF")) {
        machine.shell.echoOff = 1;
    } else {
        WriteSpan(machine, text);
        Write(machine, "\r\n");
    }
}

void OutOfSpace(Machine& machine) { Write(machine, "Out of environment space\r\n"); }

// SET lists the environment; SET NAME=value sets it, SET NAME= removes it.
void Set(Machine& machine, Span arguments) {
    if (Trim(arguments).length == 0) {
        uint16_t offset = 0;
        const uint8_t* text = nullptr;
        uint8_t length = 0;
        while (NextVariable(machine.shell, offset, text, length)) {
            ConsoleWrite(machine, text, length);
            Write(machine, "\r\n");
        }
        return;
    }
    // The name and the value keep every blank but those before the name,
    // as DOS's do.
    Span assignment = arguments;
    while (IsBlank(assignment.text[0])) {
        ++assignment.text;
        --assignment.length;
    }
    uint8_t equals = 0;
    while (equals < assignment.length && assignment.text[equals] != '=') ++equals;
    if (equals == 0 || equals == assignment.length) {
        Write(machine, "Syntax error\r\n");
        return;
    }
    const uint8_t* value = assignment.text + equals + 1;
    const uint8_t valueLength = static_cast<uint8_t>(assignment.length - equals - 1);
    if (!SetVariable(machine.shell, assignment.text, equals, value, valueLength)) OutOfSpace(machine);
}

// PATH shows the path or "No Path"; PATH dirs sets it in upper case;
// PATH ; clears it.
void Path(Machine& machine, Span arguments) {
    Span path = Trim(arguments);
    if (path.length > 0 && path.text[0] == '=') path = Trim(Span{path.text + 1, static_cast<uint8_t>(path.length - 1)});
    static const uint8_t kName[] = {'P', 'A', 'T', 'H'};
    if (path.length == 0) {
        uint8_t length = 0;
        const uint8_t* value = FindVariable(machine.shell, "PATH", length);
        if (value == nullptr || length == 0) {
            Write(machine, "No Path\r\n");
            return;
        }
        Write(machine, "PATH=");
        ConsoleWrite(machine, value, length);
        Write(machine, "\r\n");
        return;
    }
    if (path.length == 1 && path.text[0] == ';') {
        SetVariable(machine.shell, kName, sizeof kName, nullptr, 0);
        return;
    }
    uint8_t upper[kCommandLineMax];
    for (uint8_t i = 0; i < path.length; ++i) upper[i] = Upper(path.text[i]);
    if (!SetVariable(machine.shell, kName, sizeof kName, upper, path.length)) OutOfSpace(machine);
}

// PROMPT text sets it; PROMPT alone goes back to DOS's own, $n$g.
void Prompt(Machine& machine, Span arguments) {
    Span text = arguments;
    while (text.length > 0 && (IsBlank(text.text[0]) || text.text[0] == '=')) {
        ++text.text;
        --text.length;
    }
    if (Trim(text).length == 0) text.length = 0;
    static const uint8_t kName[] = {'P', 'R', 'O', 'M', 'P', 'T'};
    if (!SetVariable(machine.shell, kName, sizeof kName, text.text, text.length)) OutOfSpace(machine);
}

// Reads up to `most` digits from `at`: false when there are none.
bool Digits(Span text, uint8_t& at, uint8_t most, uint16_t& value, uint8_t& count) {
    value = 0;
    count = 0;
    while (at < text.length && count < most && text.text[at] >= '0' && text.text[at] <= '9') {
        value = static_cast<uint16_t>(value * 10 + (text.text[at++] - '0'));
        ++count;
    }
    return count > 0;
}

// mm-dd-yy or mm-dd-yyyy, with '-', '/' or '.' between; a two-digit year
// from 80 is in the 1900s, below it in the 2000s.
bool ParseDate(Span text, DosDateTime& date) {
    text = Trim(text);
    uint8_t at = 0, count = 0;
    uint16_t month, day, year;
    auto separator = [&] {
        if (at < text.length && strchr("-/.", text.text[at]) != nullptr && text.text[at] != 0) {
            ++at;
            return true;
        }
        return false;
    };
    if (!Digits(text, at, 2, month, count) || !separator() || !Digits(text, at, 2, day, count) || !separator() ||
        !Digits(text, at, 4, year, count) || at != text.length || count == 3) {
        return false;
    }
    if (count <= 2) year = static_cast<uint16_t>(year + (year >= 80 ? 1900 : 2000));
    if (!IsValidDate(year, static_cast<uint8_t>(month), static_cast<uint8_t>(day))) return false;
    date.year = year;
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    return true;
}

// hh[:mm[:ss[.cc]]], with ':' or '.' between, and an optional a or p
// (or am, pm) for a 12-hour time.
bool ParseTime(Span text, DosDateTime& time) {
    text = Trim(text);
    uint8_t at = 0, count = 0;
    uint16_t parts[4] = {0, 0, 0, 0};
    uint8_t given = 0;
    while (given < 4) {
        if (!Digits(text, at, 2, parts[given], count)) return false;
        ++given;
        if (at == text.length || (text.text[at] != ':' && text.text[at] != '.')) break;
        ++at;
    }
    while (at < text.length && IsBlank(text.text[at])) ++at;
    const Span suffix{text.text + at, static_cast<uint8_t>(text.length - at)};
    uint16_t hour = parts[0];
    if (Is(suffix, "A") || Is(suffix, "AM")) {
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
    } else if (Is(suffix, "P") || Is(suffix, "PM")) {
        if (hour == 0 || hour > 12) return false;
        if (hour < 12) hour = static_cast<uint16_t>(hour + 12);
    } else if (suffix.length != 0) {
        return false;
    }
    if (hour > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] > 99) return false;
    time.hour = static_cast<uint8_t>(hour);
    time.minute = static_cast<uint8_t>(parts[1]);
    time.second = static_cast<uint8_t>(parts[2]);
    time.hundredths = static_cast<uint8_t>(parts[3]);
    return true;
}

// DATE and TIME: the clock's reading, then the question until Enter keeps
// it or a valid answer sets it; "Invalid date" or "Invalid time" asks
// again. One given on the line is tried first, without the reading.
bool DateOrTime(Machine& machine, Host& host, Span arguments, bool isDate) {
    const char* invalid = isDate ? "Invalid date\r\n" : "Invalid time\r\n";
    Span answer = Trim(arguments);
    if (answer.length == 0) {
        const DosDateTime now = ReadDosClock(machine, host.NowNs());
        if (isDate) {
            Write(machine, "Current date is ");
            WriteDate(machine, now);
        } else {
            Write(machine, "Current time is ");
            WriteTime(machine, now, true);
        }
        Write(machine, "\r\n");
    }
    CommandLine line{};
    for (;;) {
        if (answer.length != 0) {
            DosDateTime moment = ReadDosClock(machine, host.NowNs());
            if (isDate ? ParseDate(answer, moment) : ParseTime(answer, moment)) {
                SetDosClock(machine, moment, host.NowNs());
                return true;
            }
            WriteText(machine, invalid);
        }
        WriteText(machine, isDate ? "Enter new date (mm-dd-yy): " : "Enter new time: ");
        const Key key = ReadLine(machine, host, line);
        if (key != Key::Typed) return key != Key::Gone;
        answer = Trim(Span{line.text, line.length});
        if (answer.length == 0) return true;
    }
}

// ---- Programs ---------------------------------------------------------

// Where a program named `name` (no path) is in `directory`: COM, EXE and
// BAT, in that order, when no extension is typed.
const DiskEntry* FindProgram(const Machine& machine, uint8_t directory, Span name) {
    bool dotted = false;
    for (uint8_t i = 0; i < name.length; ++i) dotted |= name.text[i] == '.';
    FcbName fcb;
    if (!MakeFcbName(name.text, name.length, fcb) || HasWildcard(fcb)) return nullptr;
    static constexpr const char* kExtensions[] = {"COM", "EXE", "BAT"};
    for (const char* extension : kExtensions) {
        if (dotted && memcmp(fcb.characters + 8, extension, 3) != 0) continue;
        memcpy(fcb.characters + 8, extension, 3);
        const DiskEntry* entry = FindEntry(machine, directory, fcb);
        if (entry != nullptr && entry->directory == kNotADirectory) return entry;
    }
    return nullptr;
}

// The directories PATH names, each tried in turn; those on another drive
// or that do not exist are passed over.
const DiskEntry* SearchPath(Machine& machine, Span name) {
    uint8_t length = 0;
    const uint8_t* path = FindVariable(machine.shell, "PATH", length);
    uint8_t at = 0;
    while (path != nullptr && at < length) {
        const uint8_t start = at;
        while (at < length && path[at] != ';') ++at;
        Span directory = Trim(Span{path + start, static_cast<uint8_t>(at - start)});
        ++at;
        if (TakeDrive(machine, directory) != kDriveC) continue;
        CanonicalPath canonical;
        if (!Canonicalize(machine.shell.directory, directory.text, directory.length, canonical)) continue;
        const uint8_t found = FindDirectory(canonical);
        if (found == kNotADirectory) continue;
        if (const DiskEntry* entry = FindProgram(machine, found, name)) return entry;
    }
    return nullptr;
}

bool IsTheIntro(const Machine& machine, const DiskEntry* entry) {
    const DiskDirectory& intro = DirectoryOn(machine, kIntroDirectory);
    return entry != nullptr && entry >= intro.entries && entry < intro.entries + intro.count &&
           strcmp(entry->name, "INTRO") == 0 && strcmp(entry->extension, "EXE") == 0;
}

// A program by its name: in the current directory, then on the PATH; with
// a path, only there. Only the intro runs on this PC: COMMAND.COM, the
// drivers and AUTOEXEC.BAT are not programs it can start.
enum class Found : uint8_t { Intro, NotFound, Done, Gone };

Found FindAndRun(Machine& machine, Host& host, Span word) {
    Span path = word;
    const uint8_t drive = TakeDrive(machine, path);
    bool hasPath = drive != machine.shell.drive || word.length != path.length;
    for (uint8_t i = 0; i < path.length; ++i) hasPath |= path.text[i] == '\\';
    const DiskEntry* entry = nullptr;
    if (drive != kDriveC) {
        if (!DriveExists(drive)) {
            Write(machine, "Invalid drive specification\r\n");
            return Found::Done;
        }
        const Answer answer = DriveNotReady(machine, host, drive);
        if (answer == Answer::Gone) return Found::Gone;
        if (answer == Answer::Abort || hasPath) return answer == Answer::Abort ? Found::Done : Found::NotFound;
    } else {
        CanonicalPath directory;
        Span name;
        if (SplitPath(machine.shell.directory, path, directory, name) && FindDirectory(directory) != kNotADirectory) {
            entry = FindProgram(machine, FindDirectory(directory), name);
        }
    }
    if (entry == nullptr && !hasPath) entry = SearchPath(machine, path);
    return IsTheIntro(machine, entry) ? Found::Intro : Found::NotFound;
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

void BootToCommandLine(Machine& machine, const DiskDirectory* folder) {
    PowerOn(machine);
    machine.introFolder = folder;
    Write(machine, kSessionToPrompt);
    Pager pager{machine, nullptr, false, "", 0, Key::Typed};
    ListDirectory(pager, kIntroDirectory, Everything(), DirOptions{});
    PromptAgain(machine, 0);
}

void BootToDosPrompt(Machine& machine, const DiskDirectory* folder) {
    BootToCommandLine(machine, folder);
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

void ReturnToPrompt(Machine& machine, Host& host) {
    FlushKeys(machine);
    machine.dos.runtime.pendingScan = 0;
    machine.dos.breakPending = 0;
    PromptAgain(machine, host.NowNs());
}

LineOutcome RunCommandLine(Machine& machine, Host& host, const uint8_t* text, uint8_t length) {
    const ParsedLine parsed = ParseCommand(text, length);
    const Span word{text + parsed.wordStart, parsed.wordLength};
    const Span arguments{text + parsed.argumentStart, static_cast<uint8_t>(length - parsed.argumentStart)};
    bool stays = true;  // the host is still there
    switch (parsed.command) {
        case Command::Empty:
            // A new prompt on the next row, with no blank line.
            if (machine.shell.echoOff == 0) WritePrompt(machine, host.NowNs());
            return LineOutcome::Prompt;
        case Command::Exit: return LineOutcome::Exit;
        case Command::Cls:
            // The prompt comes back on the top row, with no blank line.
            Write(machine, kClearScreen);
            if (machine.shell.echoOff == 0) WritePrompt(machine, host.NowNs());
            return LineOutcome::Prompt;
        case Command::Program:
            switch (FindAndRun(machine, host, word)) {
                case Found::Intro: return LineOutcome::Intro;
                case Found::Gone: return LineOutcome::LetGo;
                case Found::NotFound: Write(machine, "Bad command or file name\r\n"); break;
                case Found::Done: break;
            }
            break;
        case Command::Drive: stays = ChangeDrive(machine, host, word.text[0]); break;
        case Command::Cd: stays = Cd(machine, host, arguments); break;
        case Command::Dir: stays = Dir(machine, host, arguments); break;
        case Command::Type: stays = Type(machine, host, arguments); break;
        case Command::Vol: stays = Vol(machine, host, arguments); break;
        case Command::Date: stays = DateOrTime(machine, host, arguments, true); break;
        case Command::Time: stays = DateOrTime(machine, host, arguments, false); break;
        case Command::Pause: stays = Pause(machine, host) != Key::Gone; break;
        case Command::Echo: Echo(machine, arguments); break;
        case Command::Set: Set(machine, arguments); break;
        case Command::Path: Path(machine, arguments); break;
        case Command::Prompt: Prompt(machine, arguments); break;
        case Command::Ver: Write(machine, kVersion); break;
        case Command::Rem: break;
    }
    if (!stays) return LineOutcome::LetGo;
    PromptAgain(machine, host.NowNs());
    return LineOutcome::Prompt;
}

uint8_t CommandPrompt(Machine& machine, Host& host, void (*program)(), uint8_t lastExitCode, Tracer* tracer) {
    ReturnToPrompt(machine, host);
    CommandLine line{};
    for (;;) {
        uint16_t word = 0;
        const Key key = ReadKey(machine, host, word);
        if (key == Key::Gone) return lastExitCode;
        if (key == Key::Break) {
            BreakLine(machine, line);
            PromptAgain(machine, host.NowNs());
            continue;
        }
        if (EditLine(machine, line, word) != LineEvent::Entered) {
            continue;
        }
        const LineOutcome outcome = RunCommandLine(machine, host, line.text, line.length);
        BeginLine(line);
        if (outcome == LineOutcome::Exit || outcome == LineOutcome::LetGo) {
            return lastExitCode;
        }
        if (outcome == LineOutcome::Intro) {
            if (!RunAgain(machine, host, program, tracer, lastExitCode)) {
                return lastExitCode;
            }
            ReturnToPrompt(machine, host);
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
