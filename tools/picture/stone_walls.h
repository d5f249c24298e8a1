// The corridor in perspective: its two stone walls from the screen's side
// edges to the far end, the ceiling above their coping and the floor below
// their footing, lit by a lamp behind the viewer and falling into darkness
// around the gap where the corridor recedes.
#pragma once

#include <stdint.h>

#include <vector>

#include "paint.h"

namespace picture {

constexpr int kWallTop = 51;  // first row of the lower part
// The columns the corridor's far-end black may reach; everywhere else the
// surfaces stay lit down to their darkest shade.
constexpr int kDarkLeft = 100;
constexpr int kDarkRight = 219;

// Fills the wall, ceiling and floor pixels of `targets`. `darkness` gives
// every lower-part pixel its place in the far end's darkness (smaller is
// deeper: black spreads out from the gap in that order, and the light fades
// towards it); `mayFade` marks the pixels that may go black.
void DrawWalls(std::vector<Target>& targets, std::vector<double>& darkness, std::vector<uint8_t>& mayFade);

}  // namespace picture
