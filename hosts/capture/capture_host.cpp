// Simulated-clock host: time jumps from event to event, so a whole run takes
// a fraction of a second; with --realtime the same events happen on the
// real clock, sleeping in between.
#include "hosts/capture/capture_host.h"

#include <errno.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>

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

bool WriteFile(const std::string& path, const void* bytes, size_t length) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) {
        fprintf(stderr, "intro-capture: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return false;
    }
    const bool ok = fwrite(bytes, 1, length, f) == length;
    if (fclose(f) != 0 || !ok) {
        fprintf(stderr, "intro-capture: writing %s failed\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteDump(const pc::Machine& machine, uint64_t nowNs, const std::string& directory) {
    bool ok = true;
    const bool graphics = machine.mode == pc::VideoMode::Graphics320;
    const pc::TextScreen& text = machine.text;
    if (graphics) {
        ok &= WriteFile(directory + "/vram.bin", machine.video, pc::kFramePixels);
    } else {
        ok &= WriteFile(directory + "/vram.bin", text.cells, 2u * text.columns * text.rows);
    }
    ok &= WriteFile(directory + "/dac.bin", machine.dac.entries, pc::kDacBytes);

    static display::Image image;  // 860 KB: not on the stack
    display::RenderScreen(machine, nowNs, image);
    ok &= display::WritePng((directory + "/screen.png").c_str(), image);

    char state[256];
    const uint64_t micros = nowNs / 1000;
    const int length = snprintf(
        state, sizeof state,
        "mode %02X\ncolumns %u\nrows %u\ncursor %u %u\ncursor-shape %02X%02X\ntime %llu.%03llu\n",
        static_cast<unsigned>(machine.mode), graphics ? 320u : text.columns, graphics ? 200u : text.rows,
        text.cursorColumn + 1u, text.cursorRow + 1u, text.cursorStart, text.cursorEnd,
        static_cast<unsigned long long>(micros / 1000), static_cast<unsigned long long>(micros % 1000));
    ok &= WriteFile(directory + "/state.txt", state, static_cast<size_t>(length));
    return ok;
}

CaptureHost::CaptureHost(const Options& options, FILE* ans)
    : options_(options), ans_(ans), realtime_(options.realtime) {
    if (!options.gifPath.empty()) {
        gif_ = std::make_unique<display::GifRecorder>();
        if (!gif_->Open(options.gifPath)) {
            gif_.reset();
            ok_ = false;
        }
    }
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

uint64_t CaptureHost::NowNs() {
    return realtime_ ? MonotonicNs() - startNs_ : simulatedNs_;
}

void CaptureHost::SleepUntil(uint64_t ns) {
    if (!realtime_) {
        simulatedNs_ = std::max(simulatedNs_, ns);
        return;
    }
    const uint64_t wake = startNs_ + ns;
    timespec ts{static_cast<time_t>(wake / 1000000000ull), static_cast<long>(wake % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Lets time pass up to `toNs`, typing keys and writing timed dumps at their
// moments on the way.
void CaptureHost::Advance(pc::Machine& machine, uint64_t toNs) {
    for (;;) {
        const uint64_t keyAt = nextKey_ < options_.keys.size() ? options_.keys[nextKey_].atMs * pc::kNsPerMs : UINT64_MAX;
        const uint64_t dumpAt = nextDump_ < timed_.size() ? timed_[nextDump_].atNs : UINT64_MAX;
        const uint64_t eventAt = std::min(keyAt, dumpAt);
        if (eventAt > toNs) {
            break;
        }
        SleepUntil(eventAt);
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
    SleepUntil(toNs);
}

bool CaptureHost::RunUntil(pc::Machine& machine, uint64_t deadlineNs) {
    Advance(machine, deadlineNs);
    return true;
}

bool CaptureHost::AwaitKey(pc::Machine& machine) {
    if (nextKey_ < options_.keys.size()) {
        Advance(machine, options_.keys[nextKey_].atMs * pc::kNsPerMs);
        return true;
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
    if (ans_ != nullptr && fwrite(bytes, 1, length, ans_) != length) {
        ok_ = false;
    }
}

void CaptureHost::StandardOutput(const uint8_t* bytes, uint16_t length) {
    fwrite(bytes, 1, length, stdout);
    fflush(stdout);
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
