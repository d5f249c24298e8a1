// The corridor in perspective: its two stone walls from the screen's side
// edges to the far end, the ceiling and floor between them, lit by a lamp
// behind the viewer.
#pragma once

#include <stdint.h>

#include <vector>

#include "paint.h"

namespace picture {

constexpr int kWallTop = 51;  // first row of the lower part

// Fills the wall, ceiling and floor pixels of `targets`; `mayFade` marks the
// ceiling and floor pixels, where the black of the corridor's far end may
// take over, and `fadeOrder` how much light reaches them, least first to go.
void DrawWalls(std::vector<Target>& targets, std::vector<double>& fadeOrder, std::vector<uint8_t>& mayFade);

}  // namespace picture
