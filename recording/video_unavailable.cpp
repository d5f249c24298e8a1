// The video recorder of a build without FFmpeg's libraries: it says so and
// opens nothing.
#include "recording/video_recorder.h"

#include "results/messages.h"

namespace recording {

bool VideoAvailable() { return false; }

struct VideoRecorder::State {};

VideoRecorder::VideoRecorder() = default;
VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::Open(const std::string& path, const VideoSettings&, const char* label) {
    results::ReportOutputFailure(label, path, "this build has no video recording (built without FFmpeg's libraries)");
    return false;
}

void VideoRecorder::PassTime(const pc::Machine&, uint64_t) {}

bool VideoRecorder::Finish(const pc::Machine&, uint64_t) { return false; }

}  // namespace recording
