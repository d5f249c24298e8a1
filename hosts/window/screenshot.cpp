// Screenshots of the window: the scan-out resampled to exactly 4:3 by
// nearest pixels (no blended colours) and written into a file created with
// O_EXCL under the next free name of its second.
#include "hosts/window/screenshot.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "recording/png_file.h"
#include "results/messages.h"

namespace window {

namespace {

// Enough for any burst of shots within one second.
constexpr unsigned kMaxAttempts = 1000;

constexpr const char* kLabel = "screenshot";

void ReportFailure(const std::string& path, const std::string& reason) {
    results::ReportOutputFailure(kLabel, path, reason.c_str());
}

}  // namespace

// The height comes from the stretched width alone and scaleY goes unused: 720x400 with a factor of
// 3 gives 2160, then 2160 * 3 / 4 = 1620, so a source row covers 4.05 output rows, not a whole
// number.
void ScreenshotSize(uint16_t width, uint16_t height, uint32_t& outWidth, uint32_t& outHeight) {
    uint8_t scaleX = 1, scaleY = 1;
    display::AspectFactors(width, height, scaleX, scaleY);
    outWidth = uint32_t{width} * scaleX;
    outHeight = outWidth * 3 / 4;
}

std::string StampedName(const tm& local, unsigned attempt, const char* extension) {
    char stamp[32];
    strftime(stamp, sizeof stamp, "intro-%Y%m%d-%H%M%S", &local);
    std::string name = stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + extension;
}

std::string ScreenshotName(const tm& local, unsigned attempt) { return StampedName(local, attempt, ".png"); }

namespace {
// The local time and the current directory a file made now is named by and
// goes to. False, reported, when the directory is gone.
bool NowAndHere(tm& local, std::string& directory) {
    const time_t now = time(nullptr);
    localtime_r(&now, &local);
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) {
        ReportFailure(".", std::string("the current directory is gone (") + strerror(errno) + ")");
        return false;
    }
    directory = here;
    free(here);
    return true;
}
}  // namespace

std::string RecordingPathHere() {
    tm local;
    std::string directory;
    if (!NowAndHere(local, directory)) return "";
    // The recorder writes under a temporary name and gives the file its
    // name at the end; the first name nothing has now is taken.
    for (unsigned attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::string path = directory + "/" + StampedName(local, attempt, ".mkv");
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
    }
    ReportFailure(directory, std::to_string(kMaxAttempts) + " recordings this second already");
    return "";
}

std::string SaveScreenshot(const display::Image& image, const std::string& directory, const tm& local) {
    std::string path;
    int fd = -1;
    for (unsigned attempt = 1; attempt <= kMaxAttempts && fd < 0; ++attempt) {
        path = directory + "/" + ScreenshotName(local, attempt);
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            ReportFailure(path, strerror(errno));
            return "";
        }
    }
    if (fd < 0) {
        ReportFailure(directory, std::to_string(kMaxAttempts) + " shots this second already");
        return "";
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        ReportFailure(path, strerror(errno));
        close(fd);
        unlink(path.c_str());
        return "";
    }
    uint32_t width = 0, height = 0;
    ScreenshotSize(image.width, image.height, width, height);
    std::string reason;
    bool written = recording::EncodePng(file, image, width, height, reason);
    if (!written) ReportFailure(path, reason);
    if (fclose(file) != 0 && written) {
        ReportFailure(path, strerror(errno));
        written = false;
    }
    if (!written) {
        unlink(path.c_str());
        return "";
    }
    return path;
}

void SaveScreenshotHere(const display::Image& image) {
    tm local;
    std::string directory;
    if (!NowAndHere(local, directory)) return;
    const std::string path = SaveScreenshot(image, directory, local);
    if (!path.empty()) {
        fprintf(stderr, "intro: screenshot saved as %s\n", path.c_str());
    }
}

}  // namespace window
