// Test support: what a row of the emulated PC's text screen reads, for the
// tests that check what DOS and the prompt left on it.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/emulated/machine.h"

namespace testing_support {

// The characters of row `row` (from 0) of the text screen, without the
// blanks that end it.
inline std::string Row(const pc::Machine& m, uint16_t row) {
    std::string text;
    for (uint16_t column = 0; column < m.text.columns; ++column) {
        text.push_back(static_cast<char>(m.text.cells[2 * (row * m.text.columns + column)]));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace testing_support
