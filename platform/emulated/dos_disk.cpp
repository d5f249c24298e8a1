// Drive C's directories and files, and DOS's reading of names and paths.
// This is the one place the disk's contents are kept: DIR, TYPE, CD and
// the search for a program all look here.
#include "platform/emulated/dos_disk.h"

#include <string.h>

#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/machine.h"

namespace pc {

namespace {

// The start-up files of this DOS 6.2 installation: HIMEM's test of
// extended memory is the first thing the start-up screen shows; the ANSI
// driver is the one the intro needs; AUTOEXEC.BAT sets the prompt and the
// path quietly, so that the screen begins at C:\>, and INTRO is found
// from any directory.
constexpr char kConfigSys[] =
    "DEVICE=C:\\HIMEM.SYS\r\n"
    "DEVICE=C:\\ANSI.SYS\r\n"
    "FILES=20\r\n"
    "BUFFERS=20\r\n";
constexpr char kAutoexecBat[] =
    "@ECHO OFF\r\n"
    "PROMPT $p$g\r\n"
    "PATH C:\\;C:\\INTRO\r\n";

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// The root as DOS 6.2's setup and the intro's installation left it. DOS's
// own files carry the release's date; IO.SYS and MSDOS.SYS are hidden and
// not listed.
const DiskEntry kRootEntries[] = {
    {"COMMAND", "COM", 54619, "09-30-93", " 6:20a", kNotADirectory, nullptr},
    {"HIMEM", "SYS", 29136, "09-30-93", " 6:20a", kNotADirectory, nullptr},
    {"ANSI", "SYS", 9065, "09-30-93", " 6:20a", kNotADirectory, nullptr},
    {"CONFIG", "SYS", sizeof kConfigSys - 1, "12-22-93", "10:28p", kNotADirectory, Bytes(kConfigSys)},
    {"AUTOEXEC", "BAT", sizeof kAutoexecBat - 1, "12-22-93", "10:28p", kNotADirectory, Bytes(kAutoexecBat)},
    {"INTRO", "", 0, "12-22-93", "10:32p", kIntroDirectory, nullptr},
};

// INTRO.EXE at the size of the DOS build (the DOSBox test holds the two
// together); README.TXT at its own size (a unit test holds that).
const DiskEntry kIntroEntries[] = {
    {".", "", 0, "12-22-93", "10:32p", kIntroDirectory, nullptr},
    {"..", "", 0, "12-22-93", "10:32p", kRootDirectory, nullptr},
    {"INTRO", "EXE", 78752, "12-22-93", "10:32p", kNotADirectory, nullptr},
    {"README", "TXT", 1164, "12-22-93", "10:32p", kNotADirectory, kReadmeTxt},
};

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// The characters a DOS file name can hold (wildcards apart).
bool NameCharacter(uint8_t c) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// One part of an 8.3 name, `width` characters, from `text` up to `end`.
bool FillPart(const uint8_t* text, uint8_t length, char* part, uint8_t width) {
    memset(part, ' ', width);
    uint8_t at = 0;
    for (uint8_t i = 0; i < length; ++i) {
        const uint8_t c = text[i];
        if (c == '*') {
            while (at < width) part[at++] = '?';
            return true;  // the rest of the part is not read
        }
        if (c != '?' && !NameCharacter(c)) return false;
        if (at < width) part[at++] = static_cast<char>(Upper(c));
    }
    return true;
}

FcbName EntryName(const DiskEntry& entry) {
    FcbName name;
    memset(name.characters, ' ', sizeof name.characters);
    memcpy(name.characters, entry.name, strlen(entry.name));
    memcpy(name.characters + 8, entry.extension, strlen(entry.extension));
    return name;
}

}  // namespace

const DiskDirectory kDirectories[kDiskDirectories] = {
    {"C:\\", kRootEntries, sizeof kRootEntries / sizeof kRootEntries[0]},
    {"C:\\INTRO", kIntroEntries, sizeof kIntroEntries / sizeof kIntroEntries[0]},
};

const char kVolumeSerial[] = "1B4E-0F27";

bool MakeFcbName(const uint8_t* text, uint8_t length, FcbName& name) {
    uint8_t dot = 0;
    while (dot < length && text[dot] != '.') ++dot;
    if (dot == 0) return false;
    const uint8_t extensionAt = dot < length ? static_cast<uint8_t>(dot + 1) : length;
    for (uint8_t i = extensionAt; i < length; ++i) {
        if (text[i] == '.') return false;
    }
    return FillPart(text, dot, name.characters, 8) &&
           FillPart(text + extensionAt, static_cast<uint8_t>(length - extensionAt), name.characters + 8, 3);
}

bool Matches(const FcbName& pattern, const DiskEntry& entry) {
    const FcbName name = EntryName(entry);
    for (uint8_t i = 0; i < sizeof name.characters; ++i) {
        if (pattern.characters[i] != '?' && pattern.characters[i] != name.characters[i]) return false;
    }
    return true;
}

void DottedName(const DiskEntry& entry, char (&out)[13]) {
    strcpy(out, entry.name);
    if (entry.extension[0] != 0) {
        strcat(out, ".");
        strcat(out, entry.extension);
    }
}

bool Canonicalize(uint8_t from, const uint8_t* path, uint8_t length, CanonicalPath& out) {
    uint8_t at = 0;
    const char* start = kDirectories[from].path;
    if (length > 0 && path[0] == '\\') {
        start = kDirectories[kRootDirectory].path;
        at = 1;
    }
    out.length = static_cast<uint8_t>(strlen(start));
    memcpy(out.text, start, out.length);
    while (at < length) {
        const uint8_t begin = at;
        while (at < length && path[at] != '\\') ++at;
        const uint8_t* component = path + begin;
        const uint8_t size = static_cast<uint8_t>(at - begin);
        ++at;  // past the backslash
        if (size == 0 || (size == 1 && component[0] == '.')) {
            continue;
        }
        if (size == 2 && component[0] == '.' && component[1] == '.') {
            if (out.length == 3) return false;  // C:\ has no parent
            while (out.text[out.length - 1] != '\\') --out.length;
            if (out.length > 3) --out.length;
            continue;
        }
        FcbName name;
        if (!MakeFcbName(component, size, name)) return false;
        for (char c : name.characters) {
            if (c == '?') return false;
        }
        DiskEntry entry{};
        memcpy(entry.name, name.characters, 8);
        memcpy(entry.extension, name.characters + 8, 3);
        for (char* end = entry.name + 8; end > entry.name && end[-1] == ' ';) *--end = 0;
        for (char* end = entry.extension + 3; end > entry.extension && end[-1] == ' ';) *--end = 0;
        char dotted[13];
        DottedName(entry, dotted);
        const uint8_t added = static_cast<uint8_t>(strlen(dotted) + (out.length > 3 ? 1 : 0));
        if (out.length + added > kMaxPath) return false;
        if (out.length > 3) out.text[out.length++] = '\\';
        memcpy(out.text + out.length, dotted, strlen(dotted));
        out.length = static_cast<uint8_t>(out.length + strlen(dotted));
    }
    out.text[out.length] = 0;
    return true;
}

uint8_t FindDirectory(const CanonicalPath& path) {
    for (uint8_t i = 0; i < kDiskDirectories; ++i) {
        if (strcmp(kDirectories[i].path, path.text) == 0) return i;
    }
    return kNotADirectory;
}

const DiskDirectory& DirectoryOn(const Machine& machine, uint8_t index) {
    if (index == kIntroDirectory && machine.introFolder != nullptr) return *machine.introFolder;
    return kDirectories[index];
}

}  // namespace pc
