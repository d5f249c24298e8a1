// What the 70 Hz display shows at each refresh, as the recorders sample it:
// the machine is looked at when a refresh starts, and a refresh whose
// picture can differ from the one before is told apart from one that
// repeats it, so a recorder redraws only what changed.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace display {

// What a refresh's picture depends on; two refreshes with equal keys show
// the same. The text modes' cursor and blinking attributes follow the
// frame counter, so their phases count only while they are on screen.
struct RefreshKey {
    uint32_t generation;
    pc::VideoMode mode;
    int8_t cursorPhase;  // -1: no cursor shown
    int8_t blinkPhase;   // -1: no blinking cell

    bool operator==(const RefreshKey&) const = default;
};

RefreshKey KeyOfRefresh(const pc::Machine& machine, uint64_t refreshNs);

class RefreshSampler {
public:
    // Whether the refresh starting at `refreshNs`, scanning out `machine`,
    // can show something else than the refresh sampled before it (always
    // for the first). Calls come in time order.
    bool Changed(const pc::Machine& machine, uint64_t refreshNs) {
        const RefreshKey key = KeyOfRefresh(machine, refreshNs);
        if (sampled_ && key == last_) return false;
        sampled_ = true;
        last_ = key;
        return true;
    }

    // Time passes up to `toNs` with the machine as it is: `onRefresh(ns)`
    // for every refresh starting after the time passed so far and by
    // `toNs`, in order, until it returns false.
    template <typename OnRefresh>
    void PassTime(uint64_t toNs, OnRefresh&& onRefresh) {
        for (uint64_t refresh = pc::RefreshAfterNs(passedNs_); refresh <= toNs;
             refresh = pc::RefreshAfterNs(refresh)) {
            if (!onRefresh(refresh)) break;
        }
        if (toNs > passedNs_) passedNs_ = toNs;
    }

private:
    bool sampled_ = false;
    RefreshKey last_{};
    uint64_t passedNs_ = 0;
};

}  // namespace display
