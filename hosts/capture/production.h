// The production's details that a video's tags name: the stored intro's are
// assets/production.txt (the file the web page is made from too), built in.
#pragma once

#include <string>
#include <string_view>

#include "recording/video_recorder.h"

namespace capture {

struct ProductionDetails {
    std::string title;
    std::string group;
    std::string year;
};

// The details from "key=value" lines; blank lines, "#" comments and keys
// other than title, group and year are passed over, and a key left out
// stays empty.
ProductionDetails ParseProductionDetails(std::string_view text);

// The stored intro's, from the built-in assets/production.txt.
ProductionDetails StoredProductionDetails();

// The video's tags: the title, the group as the artist, the year as the
// date, and a comment on what the video is, naming `version` of
// intro-capture.
void TagVideo(const ProductionDetails& details, const char* version, recording::VideoSettings& video);

}  // namespace capture
