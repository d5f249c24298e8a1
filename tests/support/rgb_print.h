// Test support: gtest's messages show a scan-out colour as (r,g,b).
#pragma once

#include <ostream>

#include "display/render.h"

namespace display {

// Found by argument-dependent lookup.
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}

}  // namespace display
