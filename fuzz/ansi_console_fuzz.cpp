// libFuzzer target for the console device's escape-sequence driver: feeds
// the input, byte by byte, to an 80x25 and an 80x50 screen and aborts if the
// cursor ever leaves the visible cells or a cell past them is written.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "platform/emulated/ansi_console.h"

namespace {

constexpr uint8_t kSentinel = 0xA5;

void Run(const uint8_t* data, size_t size, uint8_t rows) {
    static pc::TextScreen screen;
    static pc::AnsiConsole console;
    memset(&screen, 0, sizeof screen);
    memset(screen.cells, kSentinel, sizeof screen.cells);
    screen.columns = pc::kTextColumns;
    screen.rows = rows;
    screen.fontHeight = rows == pc::kMaxTextRows ? 8 : 16;
    const size_t visible = 2u * screen.columns * rows;
    for (size_t i = 0; i < visible; i += 2) {
        screen.cells[i] = ' ';
        screen.cells[i + 1] = pc::kDefaultAttribute;
    }
    pc::AnsiReset(console);

    for (size_t i = 0; i < size; ++i) {
        pc::AnsiPut(console, screen, data[i]);
        if (screen.cursorColumn >= screen.columns || screen.cursorRow >= screen.rows ||
            screen.columns != pc::kTextColumns || screen.rows != rows) {
            abort();
        }
    }
    for (size_t i = visible; i < sizeof screen.cells; ++i) {
        if (screen.cells[i] != kSentinel) {
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run(data, size, 25);
    Run(data, size, pc::kMaxTextRows);
    return 0;
}
