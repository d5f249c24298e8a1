// The video kinds, their frame rates and the frames' moments on the run's
// clock: what every build knows, with FFmpeg's libraries or without.
#include "recording/video_recorder.h"

#include <stdio.h>
#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

namespace recording {

const char kVideoKindNames[] = "mkv, mp4 or webm";

bool VideoKindNamed(std::string_view name, VideoKind& kind) {
    // strcasecmp needs a terminating null, which a string_view does not promise, hence the copy.
    const std::string lower(name);
    if (strcasecmp(lower.c_str(), "mkv") == 0) {
        kind = VideoKind::Matroska;
    } else if (strcasecmp(lower.c_str(), "mp4") == 0) {
        kind = VideoKind::Mp4;
    } else if (strcasecmp(lower.c_str(), "webm") == 0) {
        kind = VideoKind::WebM;
    } else {
        // `kind` keeps the caller's value when the name is unknown.
        return false;
    }
    return true;
}

bool VideoKindOfPath(std::string_view path, VideoKind& kind) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "a.mp4/run" has no extension, while
    // "a.b/run.MKV" picks mkv. A path ending in a dot passes here but is refused as an empty name.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
    return VideoKindNamed(path.substr(dot + 1), kind);
}

uint32_t VideoFrameRate(VideoKind kind) {
    return kind == VideoKind::Matroska ? static_cast<uint32_t>(pc::kRefreshRate) : 60;
}

// Multiplying before dividing keeps the rounding under 1 ns for every frame instead of adding it
// up: at 60 a second, frame 1 is at 16666666 and frame 60 at exactly 1000000000.
uint64_t VideoFrameNs(uint64_t frame, uint32_t rate) { return frame * 1000000000ull / rate; }

uint64_t VideoFrameCount(uint64_t endNs, uint32_t rate) {
    // The frames j with floor(j * 1e9 / rate) < endNs: j * 1e9 < endNs * rate.
    return (endNs * rate + 999999999ull) / 1000000000ull;
}

int VideoEncoderThreads() {
    // hardware_concurrency may return 0 when the count is unknown; at least one thread is assumed.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(cores, 16u));
}

uint64_t VideoMemoryNeeded(const VideoSettings& settings) {
    const uint64_t pixels = uint64_t{settings.width} * settings.height;
    const uint64_t threads = static_cast<uint64_t>(VideoEncoderThreads());
    constexpr uint64_t kOwn = 100ull << 20;
    switch (settings.kind) {
        case VideoKind::Matroska: return kOwn + pixels * 160;  // FFV1's slices and their contexts
        case VideoKind::WebM: return kOwn + pixels * 120;
        // For 1440x1080 with 16 threads: 1555200 pixels at 244 bytes, plus the fixed 100 MB, is
        // about 484 million bytes.
        case VideoKind::Mp4: return kOwn + pixels * (100 + 9 * threads);  // x264's frame threads and look-ahead
    }
    return kOwn;
}

namespace {

// What the system has free for a new process: MemAvailable.
uint64_t FreeMemory() {
    FILE* f = fopen("/proc/meminfo", "r");
    // UINT64_MAX stands for "unknown", so a system that does not tell its free memory never blocks
    // a recording.
    if (f == nullptr) return UINT64_MAX;
    char line[128];
    uint64_t kb = UINT64_MAX;
    while (fgets(line, sizeof line, f) != nullptr) {
        unsigned long long value = 0;
        if (sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
            kb = value;
            break;
        }
    }
    fclose(f);
    // The unknown mark must skip the scaling, which would wrap it around.
    return kb == UINT64_MAX ? kb : kb * 1024;
}

// What the address-space limit leaves beside what the process maps now.
uint64_t AddressSpaceLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    unsigned long long pages = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f != nullptr) {
        // The first field is the process's whole mapped size, in pages. If it can't be read,
        // nothing counts as mapped and the full limit is taken as left.
        if (fscanf(f, "%llu", &pages) != 1) pages = 0;
        fclose(f);
    }
    const uint64_t mapped = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Unsigned subtraction would wrap to a huge value if more were mapped than the limit allows.
    return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

std::string Gigabytes(uint64_t bytes) {
    char text[32];
    snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1ull << 30));
    return text;
}

const char* KindName(VideoKind kind) {
    return kind == VideoKind::Matroska ? "mkv" : kind == VideoKind::Mp4 ? "mp4" : "webm";
}

}  // namespace

bool VideoMemoryFits(const VideoSettings& settings, std::string& reason) {
    const uint64_t needed = VideoMemoryNeeded(settings);
    // Address space goes further than memory: each encoder thread's stack
    // and the malloc arena it may get (64 MB reserved each).
    const uint64_t mapped = needed + static_cast<uint64_t>(VideoEncoderThreads()) * (72ull << 20);
    const uint64_t free = FreeMemory();
    const uint64_t left = AddressSpaceLeft();
    // Address space is reported first when both fall short, and `room` below must follow the same
    // choice so the message compares like with like.
    const bool limited = mapped > left;
    if (needed <= free && !limited) return true;
    const uint64_t room = limited ? left : free;
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    if (limited) {
        reason = "a " + size + " " + KindName(settings.kind) + " needs about " + Gigabytes(mapped) +
                 " of address space to encode, its threads' included, and the memory limit (ulimit -v) leaves " +
                 Gigabytes(room) + "; choose a smaller --video-size";
    } else {
        reason = "a " + size + " " + KindName(settings.kind) + " needs about " + Gigabytes(needed) +
                 " of memory to encode, and the system has " + Gigabytes(room) + " free; choose a smaller --video-size";
    }
    return false;
}

bool VideoSizeAllowed(uint32_t width, uint32_t height) {
    // Comparing products keeps the ratio exact, with no rounding. Evenness is a separate test:
    // 100x75 is 4:3 but has an odd height. The width's bounds also bound the height through the
    // ratio.
    return width * 3 == height * 4 && width % 2 == 0 && height % 2 == 0 && width >= kVideoMinWidth &&
           width <= kVideoMaxWidth;
}

}  // namespace recording
