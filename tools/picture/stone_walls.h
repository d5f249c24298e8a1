// The two stone walls of the corridor in perspective, from the screen's
// side edges to the far end, lit by a lamp behind the viewer.
#pragma once

#include <stdint.h>

#include <vector>

#include "paint.h"

namespace picture {

constexpr int kWallTop = 51;  // first row of the lower part

// Fills the wall pixels of `targets`; `wallCover` gets the part of each pixel
// the wall covers and `slantEdge` marks the pixels on the walls' slanted top
// and bottom edges, where the background may take over.
void DrawWalls(std::vector<Target>& targets, std::vector<double>& wallCover, std::vector<uint8_t>& slantEdge);

}  // namespace picture
