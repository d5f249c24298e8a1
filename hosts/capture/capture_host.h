// The headless host of intro-capture: a simulated clock (or the real one)
// that types the scheduled keys and writes the requested dumps, the
// recordings, the thumbnail and the console byte record.
#pragma once

#include <signal.h>
#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/capture/capture_options.h"
#include "platform/emulated/host.h"
#include "recording/gif_recorder.h"
#include "recording/video_recorder.h"
#include "results/output_file.h"

namespace capture {

class CaptureHost final : public pc::Host {
public:
    // `ans` may be null. The options' keys and dumps are taken as given.
    // Once `*stop` is set (a signal), the run is abandoned at the next
    // moment time would pass; a null `stop` never is. The program's
    // standard output goes to `standardOutput`.
    CaptureHost(const Options& options, results::OutputFile* ans, const volatile sig_atomic_t* stop = nullptr,
                FILE* standardOutput = stdout);

    // Starts the --gif and --video files, if asked for. False, reported,
    // when one cannot start.
    bool StartRecording();

    uint64_t NowNs() override;
    bool RunUntil(pc::Machine& machine, uint64_t deadlineNs) override;
    bool AwaitKey(pc::Machine& machine) override;
    void KeyWaitBegins(pc::Machine& machine, uint32_t ordinal) override;
    void ConsoleBytes(const uint8_t* bytes, uint16_t length) override;
    void StandardOutput(const uint8_t* bytes, uint16_t length) override;

    // --hold-start: the DOS screen stands at the prompt before the program
    // starts; --hold-end: the screen the run ended on stays. Simulated time
    // like any other, typing the keys and writing the timed dumps that fall
    // in it. False when a signal ended the run meanwhile.
    bool HoldStart(pc::Machine& machine);
    bool HoldEnd(pc::Machine& machine);

    // After the run: the end dumps, the GIF, the video and the thumbnail
    // completed; timed dumps the run never reached are reported. False if
    // any output failed.
    bool Finish(const pc::Machine& machine);

    // The run ends unfinished: the GIF and the video are dropped, their
    // paths left as they were.
    void Abandon() {
        gif_.reset();
        video_.reset();
    }

    // True when the run was abandoned because a key wait could never end.
    bool Stuck() const { return stuck_; }
    uint64_t StuckAtNs() const { return stuckAtNs_; }

private:
    struct TimedDump {
        uint64_t atNs;
        std::string directory;
    };
    bool Advance(pc::Machine& machine, uint64_t toNs);
    bool SleepUntil(uint64_t ns);
    bool Stopped() const { return stop_ != nullptr && *stop_ != 0; }
    void DumpAll(const pc::Machine& machine, DumpWhen when);
    bool WriteThumbnail();

    const Options& options_;
    results::OutputFile* ans_;
    const volatile sig_atomic_t* stop_;
    FILE* standardOutput_;
    bool realtime_;
    uint64_t startNs_ = 0;  // real clock at power-on, for --realtime
    uint64_t simulatedNs_ = 0;
    size_t nextKey_ = 0;
    uint32_t keyWaits_ = 0;  // begun in the whole session
    std::vector<TimedDump> timed_;
    size_t nextDump_ = 0;
    bool ok_ = true;
    bool stuck_ = false;
    uint64_t stuckAtNs_ = 0;
    std::unique_ptr<recording::GifRecorder> gif_;      // --gif, null without it
    std::unique_ptr<recording::VideoRecorder> video_;  // --video, null without it
    // --thumbnail: the screen at the first key wait, scaled to the video's
    // size; empty until then.
    std::vector<uint32_t> thumbnail_;
};

}  // namespace capture
