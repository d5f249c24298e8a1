// libFuzzer target for reading a made intro's INTRO.EXE (what --intro DIR
// reads): the input is the file. It aborts if a refusal is not one line, or
// an accepted file gives assets the run could not take (more lines than
// the capacity, a line longer than the writer's, a colour record out of
// place, a pixel in entries 1-21). Nothing is allocated from the file's
// own counts.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/make/made_intro.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> exe(data, data + size);
    static MadeAssets assets;
    static made::Picture picture;
    std::string error;
    if (!made::ReadAssets(exe, assets, picture, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) abort();
        return 0;
    }
    if (assets.creditsLineCount > kMadeCreditsLineCapacity) abort();
    for (uint16_t line = 0; line < assets.creditsLineCount; ++line) {
        if (assets.lineLengths[line] > kCreditsLineBytes) abort();
    }
    for (uint16_t k = 0; k < kColorSettingCount; ++k) {
        if (assets.colours[k].index != 22 + k || assets.colours[k].red > 63) abort();
    }
    for (uint8_t p : picture) {
        if (p != 0 && p < 22) abort();
    }
    return 0;
}
