// The title picture in its stored form: 320x200 indexed pixels and a
// 256-entry PNG palette holding the DAC colours scaled to 8 bits.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "indexed_png.h"
#include "title_art.h"

namespace picture {

IndexedImage TitleImage(const TitleArt& art);

bool EncodeTitlePng(const TitleArt& art, std::vector<uint8_t>& file, std::string& error);

}  // namespace picture
