// What the 70 Hz display shows at each refresh, as the recorders sample it:
// the machine is looked at when a refresh starts, and a refresh whose look
// (display/frame_pacer.h) differs from the one drawn before is told apart
// from one that repeats it, so a recorder builds a picture only for what
// changed. The frame pacer decides that, as it does for the live displays;
// a recording draws every refresh it is told to, at the refresh's start.
#pragma once

#include <stdint.h>

#include "display/frame_pacer.h"
#include "platform/emulated/machine.h"

namespace recording {

class RefreshSampler {
public:
    // Whether the refresh starting at `refreshNs`, scanning out `machine`,
    // can show something else than the refresh drawn before it (always for
    // the first); the recorder draws it when it can. Calls come in time
    // order.
    bool Changed(const pc::Machine& machine, uint64_t refreshNs) {
        const display::Look look = display::LookAt(machine, refreshNs);
        if (!pacer_.Stale(look)) return false;
        pacer_.Drawn(look, refreshNs, refreshNs);
        return true;
    }

    // Time has passed up to `ns` before the first call: refreshes from
    // there on are sampled.
    void StartAt(uint64_t ns) { passedNs_ = ns; }

    // Time passes up to `toNs` with the machine as it is: `onRefresh(ns)`
    // for every refresh starting after the time passed so far and by
    // `toNs`, in order, until it returns false.
    template <typename OnRefresh>
    void PassTime(uint64_t toNs, OnRefresh&& onRefresh) {
        for (uint64_t refresh = pc::RefreshAfterNs(passedNs_); refresh <= toNs; refresh = pc::RefreshAfterNs(refresh)) {
            if (!onRefresh(refresh)) break;
        }
        if (toNs > passedNs_) passedNs_ = toNs;
    }

private:
    display::FramePacer pacer_{display::Pacing::Refresh};
    uint64_t passedNs_ = 0;
};

}  // namespace recording
