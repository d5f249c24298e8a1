// The web page of a made intro: the stored page's files (as
// scripts/build-web.sh gathers them) with the production's title,
// description and screen-reader heading in index.html, and made-intro.js,
// which hands the page the intro's INTRO.EXE, README.TXT and DETAILS.TXT.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "hosts/make/made_intro.h"

namespace made {

// The page's files, copied as they are, beside index.html.
extern const char* const kPageFiles[3];

// `page` (the stored index.html) for `production`, loading made-intro.js
// before the page's script. False, with the reason, when the page lacks
// the title, the description, the heading or the script it changes.
bool MadePageIndex(const std::string& page, const Production& production, std::string& out, std::string& error);

// made-intro.js for the three files and the words the page's screen reader
// text says for the picture.
std::string MadeIntroScript(const std::vector<uint8_t>& exe, const std::string& readme, const std::string& details,
                            const std::string& picture);

// Those words when the maker gave none: what the picture is the title of.
std::string PictureWords(const Production& production);

}  // namespace made
