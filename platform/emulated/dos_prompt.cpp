// The DOS session the intro is started from: the screen of a DOS 6.2 era
// session (its DIR with the volume serial number line and thousands
// separators), the command typed at the prompt, the prompt that comes back
// after the program, and COMMAND.COM's commands there, with DOS 6.2's own
// messages.
#include "platform/emulated/dos_prompt.h"

namespace pc {

namespace {

// Everything up to the prompt the intro is started from.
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
constexpr char kBytesFree[] =
    "                      31,006,720 bytes free\r\n"
    "\r\n";

// The stored intro's folder. It lists INTRO.EXE at the size of the DOS
// build (the DOSBox test holds the two together) and README.TXT at its
// 1,164 bytes.
const Directory kStoredDirectory = {
    {
        {"INTRO", "EXE", 0, 78752, nullptr, 0},
        {"README", "TXT", 0, 1164, kReadmeTxt, 1164},
    },
    2,
};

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

const Directory& FolderOf(const Machine& machine) {
    return machine.directory != nullptr ? *machine.directory : kStoredDirectory;
}

// `value` with DOS's thousands commas, right-aligned to end just before
// `end` (the fields are wide enough for any 32-bit count).
void PutCount(char* end, uint32_t value) {
    uint8_t digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) *--end = ',';
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    } while (value != 0);
}

void PutField(char* at, const char* text, uint8_t width) {
    for (uint8_t i = 0; i < width && text[i] != '\0'; ++i) at[i] = text[i];
}

// One line of the listing: name and extension padded to 8 and 3, the size
// or <DIR>, and the time stamp DIR gives every entry of this folder.
void WriteEntry(Machine& machine, const char* name, const char* extension, bool folder, uint32_t bytes) {
    char line[] = "                           12-22-93  10:32p\r\n";
    PutField(line, name, 8);
    PutField(line + 9, extension, 3);
    if (folder) {
        PutField(line + 13, "<DIR>", 5);
    } else {
        PutCount(line + 26, bytes);
    }
    Write(machine, line, sizeof line - 1);
}

// The entries, the count and total line and the free space, then the prompt.
void WriteDirectory(Machine& machine) {
    const Directory& folder = FolderOf(machine);
    WriteEntry(machine, ".", "", true, 0);
    WriteEntry(machine, "..", "", true, 0);
    uint32_t total = 0;
    for (uint8_t i = 0; i < folder.count && i < kDirectoryEntries; ++i) {
        const DirectoryEntry& entry = folder.entries[i];
        WriteEntry(machine, entry.name, entry.extension, entry.folder != 0, entry.bytes);
        if (entry.folder == 0) total += entry.bytes;
    }
    // The count ends in column 9, the total in column 32.
    char summary[] = "          file(s)                bytes\r\n";
    PutCount(summary + 9, folder.count + 2u);
    PutCount(summary + 32, total);
    Write(machine, summary, sizeof summary - 1);
    Write(machine, kBytesFree);
    Write(machine, kPrompt);
}

// TYPE stops at a Ctrl-Z, DOS's end of a text file.
void TypeFile(Machine& machine, const uint8_t* bytes, uint32_t length) {
    uint32_t end = 0;
    while (end < length && bytes[end] != 0x1A) ++end;
    for (uint32_t at = 0; at < end; at += 0x8000) {
        const uint32_t part = end - at < 0x8000 ? end - at : 0x8000;
        ConsoleWrite(machine, bytes + at, static_cast<uint16_t>(part));
    }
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

const Directory& StoredDirectory() { return kStoredDirectory; }

const DirectoryEntry* FindEntry(const Directory& directory, const uint8_t* name, uint8_t length) {
    for (uint8_t i = 0; i < directory.count && i < kDirectoryEntries; ++i) {
        const DirectoryEntry& entry = directory.entries[i];
        // NAME.EXT as typed, in any case, against the stored upper case.
        char full[13] = {};
        uint8_t n = 0;
        for (const char* c = entry.name; *c != '\0' && n < 8; ++c) full[n++] = *c;
        if (entry.extension[0] != '\0') {
            full[n++] = '.';
            for (const char* c = entry.extension; *c != '\0' && n < 12; ++c) full[n++] = *c;
        }
        if (n != length) continue;
        bool same = true;
        for (uint8_t k = 0; k < n && same; ++k) {
            const uint8_t typed = name[k] >= 'a' && name[k] <= 'z' ? static_cast<uint8_t>(name[k] - 32) : name[k];
            same = typed == static_cast<uint8_t>(full[k]);
        }
        if (same) return &entry;
    }
    return nullptr;
}

void BootToCommandLine(Machine& machine, const Directory* folder) {
    PowerOn(machine);
    machine.directory = folder;
    Write(machine, kSessionToPrompt);
    Write(machine, kDirHeader);
    WriteDirectory(machine);
}

void BootToDosPrompt(Machine& machine, const Directory* folder) {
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
            WriteDirectory(machine);
            return command;
        case Command::DirNotFound:
            Write(machine, kDirHeader);
            Write(machine, kFileNotFound);
            break;
        case Command::TypeReadme:
        case Command::TypeNotFound: {
            // Any file of the folder whose contents are kept; the rest
            // (subfolders, files the session does not hold) are not found.
            const uint8_t* name = nullptr;
            uint8_t nameLength = 0;
            TypedFileName(text, length, name, nameLength);
            const DirectoryEntry* entry = FindEntry(FolderOf(machine), name, nameLength);
            if (entry != nullptr && entry->folder == 0 && entry->contents != nullptr) {
                TypeFile(machine, entry->contents, entry->contentBytes);
            } else {
                Write(machine, kFileNotFound);
            }
            break;
        }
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
