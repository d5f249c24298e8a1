// libFuzzer target for the maker's picture importer: the input is the
// picture file a group gives (PNG, JPEG or anything else). It aborts if a
// refusal is not one line naming the file, or an accepted picture breaks
// the intro's rules (entries 0-21 black and unused, 6-bit components, at
// most 234 colours). Memory is bounded by the fuzzer's -rss_limit_mb and
// -malloc_limit_mb: a header that declares more than the decoder reads must
// be refused before anything is allocated for it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "maker/picture_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    const auto made = std::make_unique<maker::MadePicture>();
    std::string error;
    // The last byte picks the fit, so all three are reached.
    const maker::Fit fit = size == 0 ? maker::Fit::Letterbox : static_cast<maker::Fit>(data[size - 1] % 3);
    if (!maker::ImportPictureBytes(file, "in.png", fit, *made, error)) {
        if (error.rfind("in.png: ", 0) != 0 || error.size() == 8 || error.find('\n') != std::string::npos) abort();
        return 0;
    }
    if (!maker::CheckPictureRules(*made, error)) abort();
    if (made->coloursUsed < 0 || made->coloursUsed > maker::kMaxPictureColours) abort();
    return 0;
}
