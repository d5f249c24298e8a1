// The emulated PC's hard disk, drive C: its two directories, the root and
// C:\INTRO, with the files DIR lists and TYPE shows, and the names DOS
// makes of what is typed (8.3 names, wildcards, paths). The disk is read
// only: nothing the prompt does writes to it, so its free space never
// changes. Drives A and B are floppy drives with no diskette in them;
// there are no others.
#pragma once

#include <stdint.h>

namespace pc {

constexpr uint8_t kDriveA = 0, kDriveB = 1, kDriveC = 2;

struct DiskEntry {
    char name[9];             // up to 8 characters, upper case
    char extension[4];        // up to 3
    uint32_t bytes;           // 0 for a directory
    char date[9];             // as DIR shows it: mm-dd-yy
    char time[7];             // hh:mmx, the hour blank-padded
    uint8_t directory;        // for a subdirectory, its index in kDirectories;
                              // kNotADirectory for a file
    const uint8_t* contents;  // what TYPE shows; nullptr where the PC has no
                              // copy of the bytes (the programs)
};

constexpr uint8_t kNotADirectory = 0xFF;

struct DiskDirectory {
    const char* path;  // canonical, as DIR's header and $p show it
    const DiskEntry* entries;
    uint8_t count;  // "." and ".." included, as DOS keeps them
};

// C:\ and C:\INTRO, in that order.
constexpr uint8_t kRootDirectory = 0, kIntroDirectory = 1;
constexpr uint8_t kDiskDirectories = 2;
extern const DiskDirectory kDirectories[kDiskDirectories];

// What DIR says of the volume, and of the space left on it.
extern const char kVolumeSerial[];  // XXXX-XXXX
constexpr uint32_t kBytesFree = 31006720;

// A name as DOS keeps it in a directory (or matches it against one): 8
// characters of name and 3 of extension, blank-padded, upper case; '?'
// matches any character, '*' fills the rest of its part with '?'.
struct FcbName {
    char characters[11];
};

// The 8.3 form of a name as typed (truncated to 8.3 as DOS truncates it).
// False for a name DOS cannot make one of (empty, or with a character a
// file name cannot hold).
bool MakeFcbName(const uint8_t* text, uint8_t length, FcbName& name);

bool Matches(const FcbName& pattern, const DiskEntry& entry);

// An entry's name with its extension after a dot, as DIR /W and /B show it:
// at most 12 characters and the terminating zero.
void DottedName(const DiskEntry& entry, char (&out)[13]);

// The canonical form of `path` (no drive) taken from directory `from`:
// C:\ and the components, "." and ".." resolved, each truncated to 8.3, in
// upper case. False when ".." goes above the root, when a component is no
// name, or when it grows past DOS's 64 characters.
constexpr uint8_t kMaxPath = 67;  // C:\ and 64
struct CanonicalPath {
    char text[kMaxPath + 1];
    uint8_t length;
};
bool Canonicalize(uint8_t from, const uint8_t* path, uint8_t length, CanonicalPath& out);

// The directory a canonical path names; kNotADirectory when there is none.
uint8_t FindDirectory(const CanonicalPath& path);

}  // namespace pc
