// Simulated-clock host: time jumps from event to event, so a whole run takes
// a fraction of a second; with --realtime the same events happen on the
// real clock, sleeping in between.
#include "hosts/capture/capture_host.h"

#include <errno.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "display/png_file.h"
#include "display/render.h"

namespace capture {
namespace {

uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

constexpr const char* kDumpLabel = "--dump-at";
constexpr const char* kDumpFiles[] = {"vram.bin", "dac.bin", "screen.png", "state.txt"};

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WritableFolder(const std::string& folder, std::string& reason) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        reason = strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason = strerror(ENOTDIR);
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool CheckDumpFolder(const std::string& directory, std::string& path, std::string& reason) {
    std::string folder = WithoutTrailingSlashes(directory);
    path = directory;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        if (!WritableFolder(folder, reason)) return false;
        for (const char* name : kDumpFiles) {
            path = folder + "/" + name;
            if (!results::CheckOutput(path, reason)) return false;
        }
        path = directory;
        return true;
    }
    if (errno != ENOENT) {
        reason = strerror(errno);
        return false;
    }
    // To be made: the nearest folder that exists must take new folders.
    do {
        folder = ParentOf(folder);
    } while (stat(folder.c_str(), &st) != 0 && errno == ENOENT && folder != "." && folder != "/");
    return WritableFolder(folder, reason);
}

bool MakeDumpFolder(const std::string& directory, std::vector<std::string>& made, std::string& reason) {
    const std::string path = WithoutTrailingSlashes(directory);
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string partial = path.substr(0, i);
        if (mkdir(partial.c_str(), 0777) == 0) {
            made.push_back(partial);
        } else if (errno != EEXIST) {
            reason = strerror(errno);
            return false;
        }
    }
    return WritableFolder(path, reason);
}

bool WriteDump(const pc::Machine& machine, uint64_t nowNs, const std::string& directory) {
    const std::string folder = WithoutTrailingSlashes(directory);
    results::OutputFile files[4];
    for (int i = 0; i < 4; ++i) {
        if (!files[i].Open(kDumpLabel, folder + "/" + kDumpFiles[i])) return false;
    }
    const bool graphics = machine.mode == pc::VideoMode::Graphics320;
    const pc::TextScreen& text = machine.text;
    if (graphics) {
        files[0].Write(machine.video, pc::kFramePixels);
    } else {
        files[0].Write(text.cells, 2u * text.columns * text.rows);
    }
    files[1].Write(machine.dac.entries, pc::kDacBytes);

    static display::Image image;  // 860 KB: not on the stack
    display::RenderScreen(machine, nowNs, image);
    FILE* png = files[2].Stream();
    bool ok = png != nullptr && display::EncodePng(png, image, image.width, image.height);

    char state[256];
    const uint64_t micros = nowNs / 1000;
    const int length = snprintf(
        state, sizeof state,
        "mode %02X\ncolumns %u\nrows %u\ncursor %u %u\ncursor-shape %02X%02X\ntime %llu.%03llu\n",
        static_cast<unsigned>(machine.mode), graphics ? 320u : text.columns, graphics ? 200u : text.rows,
        text.cursorColumn + 1u, text.cursorRow + 1u, text.cursorStart, text.cursorEnd,
        static_cast<unsigned long long>(micros / 1000), static_cast<unsigned long long>(micros % 1000));
    files[3].Write(state, static_cast<size_t>(length));
    for (results::OutputFile& file : files) ok &= file.Flush();
    if (!ok) return false;  // the destructors leave the folder as it was
    for (results::OutputFile& file : files) ok &= file.Commit();
    return ok;
}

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
    if (options_.gifPath.empty()) return true;
    gif_ = std::make_unique<display::GifRecorder>();
    if (!gif_->Open(options_.gifPath, "--gif")) {
        gif_.reset();
        return false;
    }
    return true;
}

uint64_t CaptureHost::NowNs() {
    return realtime_ ? MonotonicNs() - startNs_ : simulatedNs_;
}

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
        const uint64_t keyAt = nextKey_ < options_.keys.size() ? options_.keys[nextKey_].atMs * pc::kNsPerMs : UINT64_MAX;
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
    return SleepUntil(toNs);
}

bool CaptureHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) {
    return Advance(machine, deadlineNs);
}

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

void CaptureHost::KeyWaitBegins(pc::Machine& machine, uint32_t ordinal) {
    if (ordinal == 1) DumpAll(machine, DumpWhen::Wait1);
    if (ordinal == 2) DumpAll(machine, DumpWhen::Wait2);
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

bool CaptureHost::Finish(const pc::Machine& machine) {
    DumpAll(machine, DumpWhen::End);
    if (gif_ != nullptr) ok_ &= gif_->Finish(machine, NowNs());
    for (; nextDump_ < timed_.size(); ++nextDump_) {
        fprintf(stderr, "intro-capture: --dump-at %llu: the run ended at %llu ms, before that moment\n",
                static_cast<unsigned long long>(timed_[nextDump_].atNs / pc::kNsPerMs),
                static_cast<unsigned long long>(NowNs() / pc::kNsPerMs));
        ok_ = false;
    }
    return ok_;
}

}  // namespace capture
