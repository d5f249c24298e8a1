// Simulated-clock host: time jumps from event to event, so a whole run takes
// a fraction of a second; with --realtime the same events happen on the
// real clock, sleeping in between.
#include "hosts/capture/capture_host.h"

#include <errno.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>

#include "display/crt_scale.h"
#include "display/render.h"
#include "hosts/capture/dumps.h"
#include "recording/png_file.h"
#include "results/messages.h"
#include "results/output_file.h"
#include "results/stop_flag.h"

namespace capture {
namespace {

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

}  // namespace

CaptureHost::CaptureHost(const Options& options, results::OutputFile* ans, const volatile sig_atomic_t* stop,
                         FILE* standardOutput)
    : options_(options), ans_(ans), stop_(stop), standardOutput_(standardOutput), realtime_(options.realtime) {
    for (const DumpRequest& dump : options.dumps) {
        if (dump.when == DumpWhen::AtTime) {
            timed_.push_back(TimedDump{dump.atMs * pc::kNsPerMs, dump.directory});
        }
    }
    std::stable_sort(timed_.begin(), timed_.end(),
                     [](const TimedDump& a, const TimedDump& b) { return a.atNs < b.atNs; });
    startNs_ = MonotonicNs();
    if (realtime_) {
        // Pauses sleep to an absolute deadline; the kernel's default 50 us
        // of timer slack would be added to every one of them.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    }
}

bool CaptureHost::StartRecording() {
    if (!options_.gifPath.empty()) {
        gif_ = std::make_unique<recording::GifRecorder>();
        if (!gif_->Open(options_.gifPath, "--gif")) {
            gif_.reset();
            return false;
        }
    }
    if (!options_.videoPath.empty()) {
        video_ = std::make_unique<recording::VideoRecorder>();
        if (!video_->Open(options_.videoPath, options_.video, "--video")) {
            video_.reset();
            return false;
        }
    }
    return true;
}

uint64_t CaptureHost::NowNs() { return realtime_ ? MonotonicNs() - startNs_ : simulatedNs_; }

// False when a signal asked the run to end meanwhile.
bool CaptureHost::SleepUntil(uint64_t ns) {
    if (!realtime_) {
        simulatedNs_ = std::max(simulatedNs_, ns);
        return !Stopped();
    }
    const uint64_t wake = startNs_ + ns;
    timespec ts{static_cast<time_t>(wake / 1000000000ull), static_cast<long>(wake % 1000000000ull)};
    while (!Stopped() && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    return !Stopped();
}

// Lets time pass up to `toNs`, typing keys and writing timed dumps at their
// moments on the way. False when a signal ended the run.
bool CaptureHost::Advance(pc::Machine& machine, uint64_t toNs) {
    for (;;) {
        const uint64_t keyAt =
            nextKey_ < options_.keys.size() ? options_.keys[nextKey_].atMs * pc::kNsPerMs : UINT64_MAX;
        const uint64_t dumpAt = nextDump_ < timed_.size() ? timed_[nextDump_].atNs : UINT64_MAX;
        const uint64_t eventAt = std::min(keyAt, dumpAt);
        if (eventAt > toNs) {
            break;
        }
        if (!SleepUntil(eventAt)) return false;
        if (dumpAt <= keyAt) {
            ok_ &= WriteDump(machine, NowNs(), timed_[nextDump_].directory);
            ++nextDump_;
        } else {
            const KeyEvent& key = options_.keys[nextKey_++];
            if (key.ctrlBreak) {
                pc::PressCtrlBreak(machine);
            } else if (!pc::PushKey(machine, key.keyWord)) {
                fprintf(stderr, "intro-capture: key at %llu ms dropped: the type-ahead buffer is full\n",
                        static_cast<unsigned long long>(key.atMs));
            }
        }
    }
    // Every refresh on the way shows the machine as it is: keys and dumps
    // change nothing on screen.
    if (gif_ != nullptr) gif_->PassTime(machine, toNs);
    if (video_ != nullptr) video_->PassTime(machine, toNs);
    return SleepUntil(toNs);
}

bool CaptureHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) { return Advance(machine, deadlineNs); }

bool CaptureHost::AwaitKey(pc::Machine& machine) {
    if (nextKey_ < options_.keys.size()) {
        return Advance(machine, options_.keys[nextKey_].atMs * pc::kNsPerMs);
    }
    // Without --keys this is never reached: KeyWaitBegins has typed a space.
    // No key can ever come: the picture would stay up for good. Let the
    // remaining timed dumps see that, then give up.
    stuck_ = true;
    stuckAtNs_ = NowNs();
    if (!timed_.empty()) {
        Advance(machine, timed_.back().atNs);
    }
    return false;
}

void CaptureHost::KeyWaitBegins(pc::Machine& machine, uint32_t) {
    // Each run counts its own key waits; wait1 and wait2 are the first run's.
    ++keyWaits_;
    if (keyWaits_ == 1) DumpAll(machine, DumpWhen::Wait1);
    // The first wait shows the title picture, faded in all the way.
    if (keyWaits_ == 1 && !options_.thumbnailPath.empty()) {
        static display::Image image;  // 860 KB: not on the stack
        display::RenderScreen(machine, NowNs(), image);
        thumbnail_.resize(size_t{options_.video.width} * options_.video.height);
        display::ScreenScaler scaler;  // in the video's look
        scaler.Scale(options_.video.appearance, image, thumbnail_.data(), options_.video.width, options_.video.width,
                     options_.video.height);
    }
    if (keyWaits_ == 2) DumpAll(machine, DumpWhen::Wait2);
    // Without --keys a space is typed whenever a wait would have to wait,
    // after the screen has been held for defaultKeyHoldMs.
    if (!options_.keysGiven && !pc::KeyOrBreakPending(machine)) {
        if (options_.defaultKeyHoldMs != 0) Advance(machine, NowNs() + options_.defaultKeyHoldMs * pc::kNsPerMs);
        pc::PushKey(machine, pc::kKeySpace);
    }
}

void CaptureHost::DumpAll(const pc::Machine& machine, DumpWhen when) {
    for (const DumpRequest& dump : options_.dumps) {
        if (dump.when == when) {
            ok_ &= WriteDump(machine, NowNs(), dump.directory);
        }
    }
}

void CaptureHost::ConsoleBytes(const uint8_t* bytes, uint16_t length) {
    if (ans_ != nullptr) ans_->Write(bytes, length);
}

void CaptureHost::StandardOutput(const uint8_t* bytes, uint16_t length) {
    fwrite(bytes, 1, length, standardOutput_);
    fflush(standardOutput_);
}

bool CaptureHost::HoldStart(pc::Machine& machine) {
    return options_.holdStartMs == 0 || Advance(machine, NowNs() + uint64_t{options_.holdStartMs} * pc::kNsPerMs);
}

bool CaptureHost::HoldEnd(pc::Machine& machine) {
    return options_.holdEndMs == 0 || Advance(machine, NowNs() + uint64_t{options_.holdEndMs} * pc::kNsPerMs);
}

bool CaptureHost::WriteThumbnail() {
    const char* const label = "--thumbnail";
    const std::string& path = options_.thumbnailPath;
    if (thumbnail_.empty()) {
        results::ReportOutputFailure(label, path, "the run ended before its first key wait showed the title picture");
        return false;
    }
    return recording::WritePngWords(label, path, thumbnail_.data(), options_.video.width, options_.video.height);
}

bool CaptureHost::Finish(const pc::Machine& machine) {
    DumpAll(machine, DumpWhen::End);
    if (!options_.thumbnailPath.empty()) ok_ &= WriteThumbnail();
    if (gif_ != nullptr) ok_ &= gif_->Finish(machine, NowNs());
    if (video_ != nullptr) ok_ &= video_->Finish(machine, NowNs());
    for (; nextDump_ < timed_.size(); ++nextDump_) {
        fprintf(stderr, "intro-capture: --dump-at %llu: the run ended at %llu ms, before that moment\n",
                static_cast<unsigned long long>(timed_[nextDump_].atNs / pc::kNsPerMs),
                static_cast<unsigned long long>(NowNs() / pc::kNsPerMs));
        ok_ = false;
    }
    return ok_;
}

}  // namespace capture
