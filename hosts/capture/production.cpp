// The production's details, read from the lines of assets/production.txt.
#include "hosts/capture/production.h"

#include <stdint.h>

namespace pc {
// Carries the intro's title, group and year from built-in text into a video's tags.
// StoredProductionDetails runs the embedded bytes through ParseProductionDetails, and TagVideo
// copies the result into the recorder's settings and composes the comment.
extern const uint8_t kProductionTxt[];
extern const uint16_t kProductionTxtBytes;
}  // namespace pc

namespace capture {

ProductionDetails ParseProductionDetails(std::string_view text) {
    ProductionDetails details;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Only the first equals sign splits, so title=A=B gives the value A=B. Spaces are kept, so
        // a key followed by a space matches nothing, and a repeated key overwrites the earlier
        // value.
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, equals);
        const std::string value(line.substr(equals + 1));
        if (key == "title") details.title = value;
        if (key == "group") details.group = value;
        if (key == "year") details.year = value;
    }
    return details;
}

ProductionDetails StoredProductionDetails() {
    // The length is passed along, so the bytes need no terminating NUL.
    return ParseProductionDetails(
        std::string_view(reinterpret_cast<const char*>(pc::kProductionTxt), pc::kProductionTxtBytes));
}

void TagVideo(const ProductionDetails& details, const char* version, recording::VideoSettings& video) {
    video.title = details.title;
    video.artist = details.group;
    video.date = details.year;
    const std::string what =
        std::string("the DOS intro as the emulated VGA showed it, recorded by intro-capture ") + version;
    if (details.title.empty()) {
        // With no title to lead it, the sentence itself opens the comment, its first letter
        // swapped for a capital.
        video.comment = "T" + what.substr(1);
        return;
    }
    video.comment = details.title;
    if (!details.group.empty()) video.comment += " by " + details.group;
    if (!details.year.empty()) video.comment += " (" + details.year + ")";
    video.comment += ": " + what;
}

}  // namespace capture
