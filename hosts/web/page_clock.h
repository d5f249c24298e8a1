// The emulated PC's clock in a web page. The run is stepped inside the
// browser's animation frames: each frame it goes on until it waits for a
// time still to come, and the frame shows the result. The clock is the real
// one less the time the run was held, and it is held in two cases only:
//  - a DAC block write whose colours no frame has shown yet is not replaced
//    until one has (on a display slower than the VGA's 70 Hz an unpaced
//    fade then takes one frame a step, so that every step is seen);
//  - a frame that comes far too late (a hidden tab, a busy machine) does
//    not make the run race to catch up.
// Otherwise a frame that comes a little late lets every pause that ended
// meanwhile end at its own time, so the wipe's 7 ms steps and the paced
// fade's 20 ms keep their pace at any frame rate.
#pragma once

#include <stdint.h>

namespace web {

// Beyond this, lateness is a stall to skip, not a delay to make up.
constexpr uint64_t kMaxCatchUpNs = 100000000;

class PageClock {
public:
    // The clock reads 0 at real time `realNs`.
    void Start(uint64_t realNs);

    // The machine's time: what the program reads.
    uint64_t NowNs() const { return nowNs_; }

    // Real time `realNs` on the machine's clock, for what the display shows
    // (the blinking cursor) while the program waits.
    uint64_t DisplayNs(uint64_t realNs) const { return realNs > heldNs_ ? realNs - heldNs_ : 0; }

    // One look at a wait that ends at `deadlineNs`, at real time `realNs`;
    // `coloursShown` tells whether a frame has shown the DAC as it is now.
    // True when the wait is over: the clock then reads the deadline.
    // `held` belongs to the wait and starts false.
    bool WaitOver(uint64_t deadlineNs, uint64_t realNs, bool coloursShown, bool& held);

    // A key wait ended at real time `realNs`: the clock reads that time.
    void KeyArrived(uint64_t realNs);

private:
    uint64_t nowNs_ = 0;
    uint64_t heldNs_ = 0;  // real time minus the machine's
};

}  // namespace web
