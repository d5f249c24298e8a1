// The importers' picture and credits lines in the asset section's form.
#pragma once

#include <string>

#include "hosts/make/made_intro.h"
#include "maker/credits_import.h"
#include "maker/picture_import.h"

namespace made {

// False, with the reason (no path), when the credits need more lines than
// INTRO.EXE holds or a line is longer than the writer's.
bool AssetsFrom(const maker::MadePicture& picture, const maker::MadeCredits& credits, MadeAssets& assets,
                Picture& pixels, std::string& error);

}  // namespace made
