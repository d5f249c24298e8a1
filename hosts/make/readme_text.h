// README.TXT of a made intro: the stored intro's text with the
// production's title, group and year in it.
#pragma once

#include <string>

#include "hosts/make/made_intro.h"

namespace made {

// CR LF lines of at most 78 columns, as TYPE shows them on the 80x25 screen.
std::string ReadmeText(const Production& production);

}  // namespace made
