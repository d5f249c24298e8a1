// The title picture as the screen shows it once it has faded in: the
// page's poster before the PC starts, and the link preview's picture the
// page's build makes from it.
#pragma once

#include "display/render.h"
#include "intro/picture_assets.h"

namespace web {

// The stored picture in its colour table's colours, 320x200 as mode 13h
// scans it out; the entries the table leaves out are black, as the fade
// leaves them.
void PosterImage(display::Image& out);

// The same for any picture and colour table (a made intro's).
void PosterImage(const uint8_t* picture, const ColorSetting* colours, display::Image& out);

}  // namespace web
