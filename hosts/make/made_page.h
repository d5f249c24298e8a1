// The web page of a made intro: the stored page's files (as
// scripts/build-web.sh gathers them) with the production's title,
// description and screen-reader heading in index.html, and made-intro.js,
// which hands the page the intro's INTRO.EXE, README.TXT and DETAILS.TXT.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "hosts/make/made_intro.h"

namespace made {

// The page's files copied as they are, beside index.html and the two made
// for the intro: the link preview's picture and the DOS download.
extern const char* const kPageFiles[4];
constexpr char kCardFile[] = "intro-card.png";
constexpr char kDosZipFile[] = "intro-dos.zip";

// `page` (the stored index.html) for `production`: the stored
// production's title, group and year in its head (the title, the
// description, the link-preview tags) and its heading become the made
// one's, and made-intro.js is loaded before the page's script. False, with
// the reason, when the page lacks the head, the heading or the script.
bool MadePageIndex(const std::string& page, const Production& production, std::string& out, std::string& error);

// The DOS download: `files` (name, bytes) stored in that order, dated
// noon on January 1st of `year`, marked as made on DOS.
std::vector<uint8_t> DosZip(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, int year);

// made-intro.js for the three files and the words the page's screen reader
// text says for the picture.
std::string MadeIntroScript(const std::vector<uint8_t>& exe, const std::string& readme, const std::string& details,
                            const std::string& picture);

// Those words when the maker gave none: what the picture is the title of.
std::string PictureWords(const Production& production);

}  // namespace made
