// The page's clock: the real clock less the time the run was held.
#include "hosts/web/page_clock.h"

namespace web {

void PageClock::Start(uint64_t realNs) {
    nowNs_ = 0;
    heldNs_ = realNs;
}

bool PageClock::WaitOver(uint64_t deadlineNs, uint64_t realNs, bool coloursShown, bool& held) {
    const uint64_t now = DisplayNs(realNs);
    if (now < deadlineNs) {
        return false;
    }
    if (!coloursShown) {
        held = true;
        return false;
    }
    const uint64_t late = now - deadlineNs;
    if (held || late > kMaxCatchUpNs) {
        heldNs_ += late;
    }
    nowNs_ = deadlineNs;
    return true;
}

void PageClock::KeyArrived(uint64_t realNs) {
    const uint64_t now = DisplayNs(realNs);
    if (now > nowNs_) nowNs_ = now;
}

}  // namespace web
