// C:\INTRO on the emulated PC's disk: the files DIR lists and TYPE shows.
// The stored intro's folder is built in (INTRO.EXE at the DOS build's size
// and README.TXT); a made intro's folder is described by its host.
#pragma once

#include <stdint.h>

namespace pc {

constexpr uint8_t kDirectoryEntries = 24;

struct DirectoryEntry {
    char name[9];              // upper case, as DIR shows it; NUL-ended
    char extension[4];
    uint8_t folder;            // 1: a subfolder, listed as <DIR>
    uint32_t bytes;
    const uint8_t* contents;   // what TYPE writes; null when it is not kept
    uint32_t contentBytes;
};

struct Directory {
    DirectoryEntry entries[kDirectoryEntries];
    uint8_t count;
};

// The stored intro's folder.
const Directory& StoredDirectory();

// The entry `name` (a file name without a path, any case) names, or null.
const DirectoryEntry* FindEntry(const Directory& directory, const uint8_t* name, uint8_t length);

}  // namespace pc
