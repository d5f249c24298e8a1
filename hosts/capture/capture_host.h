// The headless host of intro-capture: a simulated clock (or the real one)
// that types the scheduled keys and writes the requested dumps and the
// console byte record.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/capture/capture_options.h"
#include "display/gif_recorder.h"
#include "emulated/host.h"

namespace capture {

// Writes DIR/vram.bin, dac.bin, screen.png and state.txt for the machine's
// state at `nowNs`. False with a message on stderr when a file can't be
// written.
bool WriteDump(const pc::Machine& machine, uint64_t nowNs, const std::string& directory);

class CaptureHost final : public pc::Host {
public:
    // `ans` may be null. The options' keys and dumps are taken as given.
    CaptureHost(const Options& options, FILE* ans);

    uint64_t NowNs() override;
    bool RunUntil(pc::Machine& machine, uint64_t deadlineNs) override;
    bool AwaitKey(pc::Machine& machine) override;
    void KeyWaitBegins(pc::Machine& machine, uint32_t ordinal) override;
    void ConsoleBytes(const uint8_t* bytes, uint16_t length) override;
    void StandardOutput(const uint8_t* bytes, uint16_t length) override;

    // After the run: the end dumps; timed dumps the run never reached are
    // reported. False if any output failed.
    bool Finish(const pc::Machine& machine);

    // False when --gif was given and its file could not be created.
    bool RecordingReady() const { return options_.gifPath.empty() || gif_ != nullptr; }

    // True when the run was abandoned because a key wait could never end.
    bool Stuck() const { return stuck_; }
    uint64_t StuckAtNs() const { return stuckAtNs_; }

private:
    struct TimedDump {
        uint64_t atNs;
        std::string directory;
    };
    void Advance(pc::Machine& machine, uint64_t toNs);
    void SleepUntil(uint64_t ns);
    void DumpAll(const pc::Machine& machine, DumpWhen when);

    const Options& options_;
    FILE* ans_;
    bool realtime_;
    uint64_t startNs_ = 0;  // real clock at power-on, for --realtime
    uint64_t simulatedNs_ = 0;
    size_t nextKey_ = 0;
    std::vector<TimedDump> timed_;
    size_t nextDump_ = 0;
    bool ok_ = true;
    bool stuck_ = false;
    uint64_t stuckAtNs_ = 0;
    std::unique_ptr<display::GifRecorder> gif_;  // --gif, null without it
};

}  // namespace capture
