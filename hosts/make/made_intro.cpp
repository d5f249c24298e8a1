// The details file and the folder a made intro lives in.
#include "hosts/make/made_intro.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace made {

namespace {

// A made INTRO.EXE is under 80 KB plus its asset section and picture; a
// file far larger is no INTRO.EXE, and is not read whole.
constexpr uint32_t kExeLimit = 256 * 1024;
// README.TXT and DETAILS.TXT are shown by TYPE; DOS's own TYPE would take
// more, but a text file past this is not this folder's.
constexpr uint32_t kTextLimit = 60 * 1024;

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool PrintableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// A name DOS could hold, split into its upper-case 8.3 parts; false for
// the rest (long names, hidden files, characters DOS refuses).
bool DosName(const std::string& name, pc::DirectoryEntry& entry) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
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
    std::transform(base.begin(), base.end(), entry.name, upper);
    entry.name[base.size()] = '\0';
    std::transform(extension.begin(), extension.end(), entry.extension, upper);
    entry.extension[extension.size()] = '\0';
    return true;
}

// C:\INTRO: INTRO.EXE and README.TXT first, as a group's release lists
// them, then the folder's other DOS-named entries in name order.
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
    std::sort(names.begin(), names.end());
    pc::Directory& folder = intro.folder;
    folder = pc::Directory{};
    folder.entries[0] = pc::DirectoryEntry{"INTRO", "EXE", 0, exeBytes, nullptr, 0};
    folder.entries[1] = pc::DirectoryEntry{"README", "TXT", 0, static_cast<uint32_t>(intro.readme.size()),
                                           intro.readme.data(), static_cast<uint32_t>(intro.readme.size())};
    folder.count = 2;
    intro.kept.reserve(names.size());
    for (const std::string& name : names) {
        if (folder.count == pc::kDirectoryEntries) break;
        pc::DirectoryEntry entry{};
        if (!DosName(name, entry)) continue;
        const std::string upper = std::string(entry.name) + (entry.extension[0] ? "." : "") + entry.extension;
        if (upper == "INTRO.EXE" || upper == "README.TXT") continue;
        struct stat info {};
        if (stat((dir + "/" + name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            entry.folder = 1;
        } else if (S_ISREG(info.st_mode)) {
            entry.bytes = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
            // Small text files are kept for TYPE.
            const std::string ext = entry.extension;
            if ((ext == "TXT" || ext == "DIZ" || ext == "NFO") && info.st_size <= kTextLimit) {
                std::vector<uint8_t> bytes;
                std::string ignored;
                if (ReadFile(dir + "/" + name, kTextLimit, bytes, ignored)) {
                    intro.kept.push_back(std::move(bytes));
                    entry.contents = intro.kept.back().data();
                    entry.contentBytes = static_cast<uint32_t>(intro.kept.back().size());
                }
            }
        } else {
            continue;
        }
        folder.entries[folder.count++] = entry;
    }
    return true;
}

}  // namespace

const Production& StoredProduction() {
    static const Production stored{"On the Tide", "VeLKoRiN Productions", "1993", "DuskWhirl", "19931222"};
    return stored;
}

std::string DetailsText(const Production& production) {
    return "Title: " + production.title + "\r\nGroup: " + production.group + "\r\nYear: " + production.year + "\r\n";
}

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
        ++number;
        if (line.empty()) continue;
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
        error = std::string("no ") + (!title ? "Title" : !group ? "Group" : "Year") + " line";
        return false;
    }
    production = MadeProduction(read.title, read.group, read.year);
    return true;
}

Production MadeProduction(const std::string& title, const std::string& group, const std::string& year) {
    return Production{title, group, year, group, year + "0101"};
}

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

bool ReadFile(const std::string& path, uint32_t limit, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (bytes.size() + got > limit) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || tooLarge) {
        error = path + (tooLarge ? ": larger than " + std::to_string(limit) + " bytes" : ": read failed");
        return false;
    }
    return true;
}

bool ReadMadeIntro(const std::string& dir, MadeIntro& intro, std::string& error) {
    std::vector<uint8_t> exe;
    const std::string exePath = dir + "/INTRO.EXE";
    if (!ReadFile(exePath, kExeLimit, exe, error)) return false;
    if (!ReadAssets(exe, intro.assets, intro.picture, error)) {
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
