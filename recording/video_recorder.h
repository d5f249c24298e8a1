// A video of what the 70 Hz display showed during a run, every frame one
// refresh of it (or, at 60 frames a second, what a 60 Hz display would have
// shown at that frame's moment), all at one 4:3 frame size scaled as the
// window scales it, sharp or with the monitor's look. The kinds:
//   mkv   FFV1 in Matroska, RGB, 70 frames a second: lossless, the
//         scan-out's own colours, for keeping;
//   mp4   H.264, 4:2:0, 60 frames a second, the index at the front so it
//         plays while it downloads: for a video site;
//   webm  VP9, 4:2:0, 60 frames a second.
// A build without FFmpeg's libraries has the kinds and the timeline, and a
// recorder that refuses to open.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>

#include "display/crt_scale.h"
#include "platform/emulated/machine.h"

namespace recording {

enum class VideoKind : uint8_t { Matroska, Mp4, WebM };

// "mkv, mp4 or webm": for messages that list the kinds.
extern const char kVideoKindNames[];

// The kind `name` ("mkv", "mp4", "webm") names; false for any other.
bool VideoKindNamed(std::string_view name, VideoKind& kind);
// The kind a file name's extension picks (.mkv, .mp4, .webm, any case).
bool VideoKindOfPath(std::string_view path, VideoKind& kind);

// 70 for the lossless kind, one frame a refresh; 60 for the others.
uint32_t VideoFrameRate(VideoKind kind);

// The moment frame `frame` of a video at `rate` frames a second shows:
// floor(frame * 1e9 / rate) ns. It shows the refresh under way then.
uint64_t VideoFrameNs(uint64_t frame, uint32_t rate);
// How many frames a run of `endNs` takes: those whose moment is before its
// end, so the video lasts the run's length within one frame.
uint64_t VideoFrameCount(uint64_t endNs, uint32_t rate);

constexpr uint16_t kVideoWidth = 1440, kVideoHeight = 1080;
// The sizes --video-size takes: 4:3, even (4:2:0 needs it), 64x48 up to
// 7680x5760.
constexpr uint16_t kVideoMinWidth = 64, kVideoMaxWidth = 7680;
bool VideoSizeAllowed(uint32_t width, uint32_t height);

struct VideoSettings {
    VideoKind kind = VideoKind::Matroska;
    uint16_t width = kVideoWidth;
    uint16_t height = kVideoHeight;
    display::Appearance appearance = display::Appearance::Sharp;
    // Where the video's time starts on the machine's clock: a recording
    // begun during a run (from the window) has its first frame there.
    uint64_t startNs = 0;
    // The container's tags, where not empty: the production the run shows
    // (its title, the group as the artist, its year as the date) and a line
    // on what the video is.
    std::string title;
    std::string artist;
    std::string date;
    std::string comment;
};

// The encoders' threads: the cores, 16 at most.
int VideoEncoderThreads();

// About how much memory recording `settings` takes at its peak, the
// encoder's frames and look-ahead with VideoEncoderThreads() included (as
// measured: per pixel of the frame, some 160 bytes for mkv, 120 for webm,
// 100 and 9 a thread for mp4, beside some 100 MB of its own).
uint64_t VideoMemoryNeeded(const VideoSettings& settings);

// Whether that much memory can be had: what the system has free and what
// the address-space limit (ulimit -v) leaves. False with the reason, on
// one line saying both figures.
bool VideoMemoryFits(const VideoSettings& settings, std::string& reason);

// Whether this build can record video at all.
bool VideoAvailable();

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Starts the file, as the GIF recorder does: a regular file under a
    // temporary name until Finish succeeds, a device, pipe or "-" written
    // straight to. Once a stop signal sets the result files' flag
    // (results/stop_flag.h) nothing more is encoded and Finish fails. False,
    // reported in one line naming `label`, on failure.
    bool Open(const std::string& path, const VideoSettings& settings, const char* label);

    // Time passes up to `toNs` with the machine as it is: every refresh
    // starting on the way shows it.
    void PassTime(const pc::Machine& machine, uint64_t toNs);

    // The run ended at `endNs`: the frames up to its end are encoded, the
    // file completed and given its name. A run that never let a refresh
    // pass is all `machine` as it is. False, reported, with the path left
    // as it was, when anything failed since Open; a recorder destroyed
    // unfinished leaves it as it was too.
    bool Finish(const pc::Machine& machine, uint64_t endNs);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace recording
