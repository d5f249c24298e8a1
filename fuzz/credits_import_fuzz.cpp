// libFuzzer target for the maker's credits reader: the input's first byte
// says whether the file is named .ans (odd) or .txt, the rest is the file.
// It aborts if a refusal is not one line naming the file, or accepted
// lines break what the credits writer relies on: at most 60 bytes each,
// ESC the only control byte, and written in order each followed by CR LF
// on the blank 80x50 screen, no scrolling and the default colours at the
// end.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "maker/credits_import.h"
#include "maker/credits_source.h"
#include "platform/emulated/ansi_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string name = data[0] & 1 ? "in.ans" : "in.txt";
    const std::vector<uint8_t> file(data + 1, data + size);
    maker::MadeCredits made;
    std::string error;
    if (!maker::ImportCreditsBytes(file, name, made, error)) {
        if (error.rfind(name + ": ", 0) != 0 || error.size() == name.size() + 2 ||
            error.find('\n') != std::string::npos || !made.lines.empty()) {
            abort();
        }
        return 0;
    }
    if (made.rows < 1 || made.rows > 50 || made.lines.empty()) abort();
    static pc::TextScreen screen;
    maker::BlankCreditsScreen(screen);
    pc::AnsiConsole console;
    pc::AnsiReset(console);
    for (const auto& line : made.lines) {
        if (line.size() > maker::kMaxCreditsLineBytes) abort();
        for (uint8_t b : line) {
            if (b < 0x20 && b != 0x1B) abort();
            pc::AnsiPut(console, screen, b);
        }
        pc::AnsiPut(console, screen, '\r');
        pc::AnsiPut(console, screen, '\n');
    }
    if (console.scrolls != 0 || console.attribute != 0x07) abort();
    return 0;
}
