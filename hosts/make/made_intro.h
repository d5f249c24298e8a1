// A made intro: the folder intro-make writes and the players read with
// --intro DIR. Its INTRO.EXE holds everything the run shows (the asset
// section found by its marker, and the picture in the file's last 64,000
// bytes), so the players show what DOS shows; DETAILS.TXT names the
// production; README.TXT is what TYPE shows. The stored intro's own
// details come from assets/production.txt, as the page's do.
#pragma once

#include <stdint.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "intro/made_assets.h"
#include "platform/emulated/dos_disk.h"
#include "results/input_file.h"

namespace made {

// The production: the title and group that README.TXT, the page, the
// SAUCE record and the videos' tags name, and its year. The SAUCE record
// also names the credits' artist and a day: the stored intro's own; a
// made intro's group and the first of its year.
struct Production {
    std::string title;
    std::string group;
    std::string year;
    std::string author;
    std::string date;  // CCYYMMDD
};

// The stored intro's, from assets/production.txt (built in).
const Production& StoredProduction();
// A made intro's, from its three details.
Production MadeProduction(const std::string& title, const std::string& group, const std::string& year);

// The file that holds a made intro's Production, one "Key: value" line
// for each of Title, Group and Year.
constexpr char kDetailsFile[] = "DETAILS.TXT";
std::string DetailsText(const Production& production);
// Reads DetailsText's form; unknown keys and missing ones are an error
// "line N: REASON".
bool ParseDetails(const std::string& text, Production& production, std::string& error);
// What a field may hold: 1-35 printable ASCII characters (the SAUCE
// record's title field is the narrowest place it goes), the group at most
// 20, the year four digits. The error names the field: "year: REASON".
bool CheckProduction(const Production& production, std::string& error);

constexpr uint32_t kPictureBytes = 64000;
using Picture = std::array<uint8_t, kPictureBytes>;

// The asset section and the picture out of an INTRO.EXE image, checked:
// an MZ file whose header gives its size, one marker, counts, lengths and
// colours in range, the picture using entry 0 and 22-255 only. Errors are
// one line.
bool ReadAssets(const std::vector<uint8_t>& exe, MadeAssets& assets, Picture& picture, std::string& error);

// The template (MADE.EXE) with `assets` put in its section and `picture`
// over its last 64,000 bytes.
bool FillTemplate(const std::vector<uint8_t>& made, const MadeAssets& assets, const Picture& picture,
                  std::vector<uint8_t>& exe, std::string& error);

// A folder read back: what the run shows, what names it, and C:\INTRO as
// the emulated disk shows it (INTRO.EXE, README.TXT and the folder's other
// entries, subfolders such as WEB as <DIR>, names DOS could not have left
// out).
struct MadeIntro {
    MadeAssets assets;
    Picture picture;
    Production production;
    std::vector<uint8_t> readme;
    std::vector<std::vector<uint8_t>> kept;  // the text files TYPE shows
    std::vector<pc::DiskEntry> entries;
    pc::DiskDirectory folder;  // C:\INTRO: `entries`
};

// Reads DIR; errors are "PATH: REASON".
bool ReadMadeIntro(const std::string& dir, MadeIntro& intro, std::string& error);

// Points the run at `intro`'s picture, colours and credits; `intro` must
// outlive the run.
void UseMadeIntro(const MadeIntro& intro);

// For a player's --intro DIR: the folder read and made the run's, or null
// after "PROGRAM: --intro: PATH: REASON" on standard error.
std::unique_ptr<MadeIntro> OpenForPlayer(const char* program, const std::string& dir);

// Reads a whole file of at most `limit` bytes; errors are "PATH: REASON".
using results::ReadFile;

}  // namespace made
