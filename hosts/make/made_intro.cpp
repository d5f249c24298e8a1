// The details file and the folder a made intro lives in.
#include "hosts/make/made_intro.h"

#include "stored_production.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace made {

namespace {

// C:\INTRO lists at most this many entries of a made intro's folder.
constexpr size_t kFolderEntries = 64;
// A made INTRO.EXE is under 80 KB plus its asset section and picture; a
// file far larger is no INTRO.EXE, and is not read whole.
constexpr uint32_t kExeLimit = 256 * 1024;
// README.TXT and DETAILS.TXT are shown by TYPE; DOS's own TYPE would take
// more, but a text file past this is not this folder's.
constexpr uint32_t kTextLimit = 60 * 1024;

// Carriage return counts as blank, so CRLF lines cut at the line feed lose it here. Text of
// nothing but blanks gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7E.
// Empty text passes, so CheckProduction tests for that itself.
bool PrintableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A name DOS could hold, split into its upper-case 8.3 parts; false for
// the rest (long names, hidden files, characters DOS refuses).
bool DosName(const std::string& name, pc::DiskEntry& entry) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The split is at the first dot, so ".profile" has an empty base and is refused. "a.b.c"
    // leaves "b.c", short enough for an extension, which is why a second dot is tested for
    // separately.
    if (base.empty() || base.size() > 8 || extension.size() > 3 || extension.find('.') != std::string::npos) {
        return false;
    }
    auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
    };
    if (!std::all_of(base.begin(), base.end(), allowed) || !std::all_of(extension.begin(), extension.end(), allowed)) {
        return false;
    }
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    // The length checks above bound both copies, at most 8 and 3 characters plus the terminator.
    std::transform(base.begin(), base.end(), entry.name, upper);
    entry.name[base.size()] = '\0';
    std::transform(extension.begin(), extension.end(), entry.extension, upper);
    entry.extension[extension.size()] = '\0';
    return true;
}

// The time stamp DIR shows for a file: its modification time, in UTC,
// as mm-dd-yy and hh:mm with a for the morning and p for the afternoon.
void Stamp(time_t when, pc::DiskEntry& entry) {
    std::tm parts{};
    gmtime_r(&when, &parts);
    // Hours 0 and 12 both show as 12: 00:05 becomes "12:05a" and 13:07 becomes " 1:07p", with a
    // blank in place of the leading zero.
    const unsigned hour = parts.tm_hour % 12 == 0 ? 12u : static_cast<unsigned>(parts.tm_hour % 12);
    auto two = [](char* at, unsigned value, char lead) {
        at[0] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : lead;
        at[1] = static_cast<char>('0' + value % 10);
    };
    // The pattern supplies the dashes and the terminator; the calls to two then overwrite only the
    // digit pairs. tm_year counts from 1900, so 2024 is 124 and shows as "24".
    std::memcpy(entry.date, "mm-dd-yy", sizeof entry.date);
    two(entry.date, static_cast<unsigned>(parts.tm_mon + 1), '0');
    two(entry.date + 3, static_cast<unsigned>(parts.tm_mday), '0');
    two(entry.date + 6, static_cast<unsigned>(parts.tm_year % 100), '0');
    std::memcpy(entry.time, "hh:mmx", sizeof entry.time);
    two(entry.time, hour, ' ');
    two(entry.time + 3, static_cast<unsigned>(parts.tm_min), '0');
    entry.time[5] = parts.tm_hour < 12 ? 'a' : 'p';
}

// C:\INTRO: ".", "..", INTRO.EXE and README.TXT first, as a group's release
// lists them, then the folder's other DOS-named entries in name order.
// Subfolders are listed, not entered (the disk holds no directory for
// them: their index names C:\INTRO itself).
bool ListFolder(const std::string& dir, MadeIntro& intro, uint32_t exeBytes, std::string& error) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        error = dir + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    // readdir promises no order. Sorting makes the listing repeatable, and also decides which
    // names are left out when the folder has too many.
    std::sort(names.begin(), names.end());
    struct stat folderInfo {};
    stat(dir.c_str(), &folderInfo);
    std::vector<pc::DiskEntry>& entries = intro.entries;
    entries.clear();
    // "." and ".." are made by hand, with directory indexes naming C:\INTRO and the root, and
    // share the folder's own time.
    pc::DiskEntry here{".", "", 0, "", "", pc::kIntroDirectory, nullptr};
    pc::DiskEntry up{"..", "", 0, "", "", pc::kRootDirectory, nullptr};
    Stamp(folderInfo.st_mtime, here);
    Stamp(folderInfo.st_mtime, up);
    entries.push_back(here);
    entries.push_back(up);
    auto file = [&](const std::string& name) {
        struct stat info {};
        stat((dir + "/" + name).c_str(), &info);
        return info;
    };
    pc::DiskEntry exe{"INTRO", "EXE", exeBytes, "", "", pc::kNotADirectory, nullptr};
    Stamp(file("INTRO.EXE").st_mtime, exe);
    // contents points into intro.readme, so the readme must already be read, and must not be
    // changed while the entries are in use.
    pc::DiskEntry readme{
        "README", "TXT", static_cast<uint32_t>(intro.readme.size()), "", "", pc::kNotADirectory, intro.readme.data()};
    Stamp(file("README.TXT").st_mtime, readme);
    entries.push_back(exe);
    entries.push_back(readme);
    intro.kept.reserve(names.size());
    for (const std::string& name : names) {
        // The four entries above count towards the limit, leaving room for 60 more. Names that are
        // skipped below use up no place.
        if (entries.size() == kFolderEntries) break;
        pc::DiskEntry entry{};
        if (!DosName(name, entry)) continue;
        const std::string upper = std::string(entry.name) + (entry.extension[0] ? "." : "") + entry.extension;
        // Both are listed already; comparing the upper-case form also leaves out a file named
        // "intro.exe".
        if (upper == "INTRO.EXE" || upper == "README.TXT") continue;
        const struct stat info = file(name);
        Stamp(info.st_mtime, entry);
        entry.directory = pc::kNotADirectory;
        if (S_ISDIR(info.st_mode)) {
            entry.directory = pc::kIntroDirectory;
        } else if (S_ISREG(info.st_mode)) {
            // The entry's size has 32 bits, so a file of 5 GB is listed as 4294967295 bytes rather
            // than wrapped to a small number.
            entry.bytes = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
            // Small text files are kept for TYPE.
            const std::string ext = entry.extension;
            if ((ext == "TXT" || ext == "DIZ" || ext == "NFO") && info.st_size <= kTextLimit) {
                std::vector<uint8_t> bytes;
                std::string ignored;
                // A failed read is no error for the folder: the entry stays listed with the size
                // from stat and null contents.
                if (ReadFile(dir + "/" + name, kTextLimit, bytes, ignored)) {
                    intro.kept.push_back(std::move(bytes));
                    // The pointer is taken after the move, from the buffer that intro.kept now
                    // owns, and the size is that of the bytes actually read.
                    entry.contents = intro.kept.back().data();
                    entry.bytes = static_cast<uint32_t>(intro.kept.back().size());
                }
            }
        } else {
            // Anything neither folder nor regular file, such as a pipe or socket, is left out.
            continue;
        }
        entries.push_back(entry);
    }
    // Set last, because push_back may move the array that folder points to. Nothing may be added
    // to intro.entries afterwards, and a copied MadeIntro would still point into the original's
    // entries. The count is at most 64, so it fits the byte.
    intro.folder = pc::DiskDirectory{"C:\\INTRO", entries.data(), static_cast<uint8_t>(entries.size())};
    return true;
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const Production& StoredProduction() {
    // The credits' artist is the SAUCE record's alone.
    static const Production stored{INTRO_STORED_TITLE, INTRO_STORED_GROUP, INTRO_STORED_YEAR, "DuskWhirl",
                                   INTRO_STORED_DATE};
    return stored;
}

// Writes the form ParseDetails reads back, with DOS line ends so that TYPE shows it properly. Only
// these three fields are stored; MadeProduction derives the others again.
std::string DetailsText(const Production& production) {
    return "Title: " + production.title + "\r\nGroup: " + production.group + "\r\nYear: " + production.year + "\r\n";
}

// Keys may come in any order and letter case, and a repeated key's last value wins. production is
// assigned only once the whole text has been accepted. Values are not judged here: an empty title
// passes and is left to CheckProduction.
bool ParseDetails(const std::string& text, Production& production, std::string& error) {
    Production read;
    bool title = false, group = false, year = false;
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank lines are skipped, so messages give the line number an editor
        // shows.
        ++number;
        if (line.empty()) continue;
        // Only the first colon divides, so "Title: Dusk: Part 2" gives the value "Dusk: Part 2".
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            error = "line " + std::to_string(number) + ": no \"Key: value\"";
            return false;
        }
        std::string key = Trimmed(line.substr(0, colon));
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
        const std::string value = Trimmed(line.substr(colon + 1));
        if (key == "title") {
            read.title = value;
            title = true;
        } else if (key == "group") {
            read.group = value;
            group = true;
        } else if (key == "year") {
            read.year = value;
            year = true;
        } else {
            error = "line " + std::to_string(number) + ": unknown key \"" + key + "\" (Title, Group, Year)";
            return false;
        }
    }
    if (!title || !group || !year) {
        // Names only the first key missing, in the order Title, Group, Year.
        error = std::string("no ") + (!title ? "Title" : !group ? "Group" : "Year") + " line";
        return false;
    }
    production = MadeProduction(read.title, read.group, read.year);
    return true;
}

// The group also stands as the artist, and the date is the year's first day: "1994" gives
// "19940101".
Production MadeProduction(const std::string& title, const std::string& group, const std::string& year) {
    return Production{title, group, year, group, year + "0101"};
}

// The derived fields need no test of their own: the artist is the group, and four digits of year
// make an eight-digit date.
bool CheckProduction(const Production& production, std::string& error) {
    if (production.title.empty() || production.title.size() > 35 || !PrintableAscii(production.title)) {
        error = "title: must be 1-35 printable ASCII characters";
        return false;
    }
    if (production.group.empty() || production.group.size() > 20 || !PrintableAscii(production.group)) {
        error = "group: must be 1-20 printable ASCII characters";
        return false;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (production.year.size() != 4 || !std::all_of(production.year.begin(), production.year.end(), digit)) {
        error = "year: must be four digits";
        return false;
    }
    return true;
}

// The order matters: ListFolder needs the program's size and points into intro.readme, so it runs
// last. On false, intro may be partly filled.
bool ReadMadeIntro(const std::string& dir, MadeIntro& intro, std::string& error) {
    std::vector<uint8_t> exe;
    const std::string exePath = dir + "/INTRO.EXE";
    if (!ReadFile(exePath, kExeLimit, exe, error)) return false;
    if (!ReadAssets(exe, intro.assets, intro.picture, error)) {
        // ReadAssets knows only bytes, so its reason is given the path here, as the details file's
        // is below.
        error = exePath + ": " + error;
        return false;
    }
    if (!ReadFile(dir + "/README.TXT", kTextLimit, intro.readme, error)) return false;
    std::vector<uint8_t> details;
    const std::string detailsPath = dir + "/" + kDetailsFile;
    if (!ReadFile(detailsPath, kTextLimit, details, error)) return false;
    if (!ParseDetails(std::string(details.begin(), details.end()), intro.production, error) ||
        !CheckProduction(intro.production, error)) {
        error = detailsPath + ": " + error;
        return false;
    }
    return ListFolder(dir, intro, static_cast<uint32_t>(exe.size()), error);
}

void UseMadeIntro(const MadeIntro& intro) { UseMadeAssets(intro.assets, intro.picture.data()); }

// The intro lives on the heap and ownership passes to the caller, so the pointers its folder holds
// stay valid as the unique_ptr is moved. Null means the reason is already on stderr and
// UseMadeIntro was not called.
std::unique_ptr<MadeIntro> OpenForPlayer(const char* program, const std::string& dir) {
    auto intro = std::make_unique<MadeIntro>();
    std::string error;
    if (!ReadMadeIntro(dir, *intro, error)) {
        std::fprintf(stderr, "%s: --intro: %s\n", program, error.c_str());
        return nullptr;
    }
    UseMadeIntro(*intro);
    return intro;
}

}  // namespace made
