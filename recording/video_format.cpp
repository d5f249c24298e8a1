// The video kinds, their frame rates and the frames' moments on the run's
// clock: what every build knows, with FFmpeg's libraries or without.
#include "recording/video_recorder.h"

#include <strings.h>

#include <string>

namespace recording {

const char kVideoKindNames[] = "mkv, mp4 or webm";

bool VideoKindNamed(std::string_view name, VideoKind& kind) {
    const std::string lower(name);
    if (strcasecmp(lower.c_str(), "mkv") == 0) {
        kind = VideoKind::Matroska;
    } else if (strcasecmp(lower.c_str(), "mp4") == 0) {
        kind = VideoKind::Mp4;
    } else if (strcasecmp(lower.c_str(), "webm") == 0) {
        kind = VideoKind::WebM;
    } else {
        return false;
    }
    return true;
}

bool VideoKindOfPath(std::string_view path, VideoKind& kind) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
    return VideoKindNamed(path.substr(dot + 1), kind);
}

uint32_t VideoFrameRate(VideoKind kind) {
    return kind == VideoKind::Matroska ? static_cast<uint32_t>(pc::kRefreshRate) : 60;
}

uint64_t VideoFrameNs(uint64_t frame, uint32_t rate) { return frame * 1000000000ull / rate; }

uint64_t VideoFrameCount(uint64_t endNs, uint32_t rate) {
    // The frames j with floor(j * 1e9 / rate) < endNs: j * 1e9 < endNs * rate.
    return (endNs * rate + 999999999ull) / 1000000000ull;
}

bool VideoSizeAllowed(uint32_t width, uint32_t height) {
    return width * 3 == height * 4 && width % 2 == 0 && height % 2 == 0 && width >= kVideoMinWidth &&
           width <= kVideoMaxWidth;
}

}  // namespace recording
