// An animated GIF of what the 70 Hz display showed during a run: the machine
// is sampled at the start of every refresh that the run's time passes over,
// each refresh whose picture differs from the one before becomes a change,
// and the changes become frames at 640x480 (the monitor's 4:3, for the
// 320x200 mode-13h screen and the 720x400 text screens alike), each with the
// colours the DAC held then.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "platform/emulated/machine.h"
#include "recording/gif_frame.h"

namespace recording {

// GIF delays are in hundredths of a second, and browsers stretch any delay
// below two of them: changes closer together than this are merged, the
// later picture standing for both.
constexpr uint32_t kGifMinimumDelay = 2;

class GifRecorder {
public:
    GifRecorder();
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts the file. A regular file (or a link to one) is written under a
    // temporary name and takes its name only when Finish succeeds; a
    // device, pipe or "-" (standard output) is written straight to. False, with the reason
    // on stderr (naming `label`, an option, when given), on failure.
    bool Open(const std::string& path, const char* label = nullptr);

    // The refresh starting at `refreshNs` scans out `machine`. Calls come in
    // time order; a refresh showing what the one before showed costs only a
    // comparison of what could have changed.
    void Refresh(const pc::Machine& machine, uint64_t refreshNs);

    // Time passes up to `toNs` with the machine as it is: Refresh for every
    // refresh starting after the time passed up to before and by `toNs`.
    void PassTime(const pc::Machine& machine, uint64_t toNs);

    // The run ended at `endNs`: the last frames are written so that the
    // delays add up to the run's length in hundredths (rounded to nearest),
    // and the file is closed. A run that never let a refresh pass is one
    // frame of `machine` as it is. False, with the reason on stderr and the
    // path left as it was, when anything failed since Open. A recorder
    // destroyed unfinished leaves the path as it was, too.
    bool Finish(const pc::Machine& machine, uint64_t endNs);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace recording
