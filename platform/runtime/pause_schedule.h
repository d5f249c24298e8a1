// The pauses' schedule, the same on every PC: a pause ends its length after
// the moment the previous one was due to end, so time the program or the
// host spends between two pauses (computing a fade step, drawing a frame)
// is made up by the pauses that follow instead of adding to the run. A key
// wait in between, the first pause, or falling more than kMaxPauseLagMs
// behind (a stalled or suspended machine) starts a new schedule from now.
#pragma once

#include <stdint.h>

namespace runtime {

constexpr uint16_t kMaxPauseLagMs = 100;

// Where the next pause starts counting, in any one unit of time: `due` is
// when the previous pause was due to end, and counts only when `onSchedule`
// (a pause came before, with no key wait since) and `now` is at most
// `maxLag` past it.
template <typename Time>
constexpr Time PauseStart(bool onSchedule, Time due, Time now, Time maxLag) {
    return onSchedule && now >= due && now - due <= maxLag ? due : now;
}

}  // namespace runtime
