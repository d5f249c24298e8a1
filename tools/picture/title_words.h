// The title's two words: "ON THE" in blue chrome across the top (rows
// 6-48) and "TIDE" in red chrome stacked down the corridor's gap (columns
// 134-187, rows 54-177), the red letters casting their shadow down and to
// the right.
#pragma once

#include <vector>

#include "paint.h"

namespace picture {

void DrawTopWords(std::vector<Target>& targets);
void DrawStackedWord(std::vector<Target>& targets);

}  // namespace picture
